/*
 * Builds raw ESC/POS receipt jobs and sends them through CUPS. RawJobBytes frames the text's lines
 * between the initialise and cut sequences and adds the centred message of the day. PrintRaw sends
 * those bytes as one raw-format job and turns each CUPS failure into a result that names the
 * failing step. ListPrinters returns the CUPS destinations without their instances.
 */
#include "devices/raw_printer.h"

#include "devices/esc_pos.h"
#include "devices/limits.h"
#include "support/file_utils.h"
#include "support/settings.h"
#include "support/station_paths.h"
#include "support/text_utils.h"

#include <cups/cups.h>

namespace ws {
namespace {

// The message reads cupsLastErrorString, so this must run right after the failing CUPS call,
// before another call replaces that error.
TResult PrintFailure(const std::string& printerName, const std::string& step) {
    return TResult::Failure(TErrorKind::Printer, "Printer " + printerName + ": " + step +
                                                     " failed: " + cupsLastErrorString());
}

// Text lines as a list: CR LF, LF or CR end a line; a final line end adds no empty line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\r' && c != '\n') {
            current.push_back(c);
            continue;
        }
        // A CR followed by LF counts as one line end. For example, "a\r\nb" gives ["a","b"], while
        // "a\n\nb" gives ["a","","b"].
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        lines.push_back(std::move(current));
        current.clear();
    }
    if (!current.empty()) lines.push_back(std::move(current));
    return lines;
}

std::string MessageOfTheDay(const std::string& defaultsDirectory) {
    std::string motd;
    if (!ReadFileText(IncludeTrailingDelimiter(defaultsDirectory) + "motd.txt", motd)) return {};
    // A file of blanks counts as no message. A file with content is returned untrimmed.
    return Trim(motd).empty() ? std::string() : motd;
}

} // namespace

std::string DefaultsDirectory() {
    return StationPaths()->Defaults();
}

std::string RawJobBytes(const std::string& text, const std::string& defaultsDirectory) {
    std::string bytes(escpos::Init);
    for (const std::string& line : SplitLines(text)) {
        bytes += line;
        bytes += escpos::LineEnd;
    }
    std::string motd = MessageOfTheDay(defaultsDirectory);
    if (!motd.empty()) {
        bytes += escpos::Centre;
        bytes += motd;
        bytes += escpos::LineEnd;
    }
    bytes += escpos::Cut;
    return bytes;
}

TResult PrintRaw(const std::string& printerName, const std::string& text,
                 const std::string& defaultsDirectory) {
    // No job is created for NoPrinter or an empty name, and both count as success.
    if (printerName.empty() || printerName == NoPrinter) return TResult::Success();
    std::string bytes = RawJobBytes(text, defaultsDirectory);
    const char* name = printerName.c_str();
    int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name, PrintJobTitle, 0, nullptr);
    if (job <= 0) return PrintFailure(printerName, "creating the job");
    // The && stops at the first failure, so data is written only after the document was accepted.
    bool sent =
        cupsStartDocument(CUPS_HTTP_DEFAULT, name, job, PrintJobTitle, CUPS_FORMAT_RAW, 1) ==
            HTTP_STATUS_CONTINUE &&
        cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.data(), bytes.size()) == HTTP_STATUS_CONTINUE;
    if (!sent) {
        // The failure is built first because finishing and cancelling the job would replace the
        // CUPS error it quotes. The job is cancelled so that no partial receipt stays queued.
        TResult failure = PrintFailure(printerName, "sending the job");
        cupsFinishDocument(CUPS_HTTP_DEFAULT, name);
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name, job, 0);
        return failure;
    }
    // Any IPP status above IPP_STATUS_OK_EVENTS_COMPLETE is an error status.
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, name) > IPP_STATUS_OK_EVENTS_COMPLETE)
        return PrintFailure(printerName, "finishing the job");
    return TResult::Success();
}

std::vector<std::string> ListPrinters() {
    cups_dest_t* dests = nullptr;
    int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::vector<std::string> names;
    // Instances are option sets of a printer listed on its own; a job goes to the printer.
    for (int i = 0; i < count; ++i)
        if (!dests[i].instance) names.emplace_back(dests[i].name);
    cupsFreeDests(count, dests);
    return names;
}

} // namespace ws
