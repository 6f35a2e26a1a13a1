#pragma once
// Raw output to a receipt printer through the system's print service: the bytes go to the
// printer unchanged, as one job per copy.
#include "support/result.h"

#include <string>
#include <vector>

namespace ws {

// The station's "defaults" directory, where an optional "motd.txt" lives.
std::string DefaultsDirectory();

// The bytes of one job: INIT, every line of the text followed by CR LF, the message of the day
// (when "motd.txt" in the directory holds more than blanks: CENTRE, the file as it is, CR LF)
// and CUT.
std::string RawJobBytes(const std::string& text, const std::string& defaultsDirectory);

// Sends one copy. "DO NOT PRINT" and an empty name print nothing and succeed. Failures (no such
// printer, print service down) come back as a result; nothing is thrown.
TResult PrintRaw(const std::string& printerName, const std::string& text,
                 const std::string& defaultsDirectory = DefaultsDirectory());

// The printers the print service knows, for the setup dialog.
std::vector<std::string> ListPrinters();

} // namespace ws
