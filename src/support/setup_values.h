#pragma once
// What the station's setup edits, as typed, with the rules both the setup dialog and the setup
// page apply before saving: numbers-only fields, the master id a slave needs, the scale port
// cut at "=", and "DO NOT PRINT" when no printer is chosen.
#include "support/result.h"
#include "support/settings.h"

#include <string>

namespace ws {

struct TSetupValues {
    // Numbers-only fields keep their text as typed (empty included); reading the file later
    // gives the defaults for what is not a number.
    std::string PORT = "1080";
    bool AUTOSCROLL = false;
    std::string SCROLLDELAY = "200";
    bool SCALEACTIVE = false;
    std::string ScalePortText; // the port box's text, e.g. "/dev/ttyUSB0=USB serial"
    bool ASKFORTAG = false;
    bool SIGNATURE = false;
    std::string PRINTERWIDTH = "40";
    std::string PRINTERCOPIES = "1";
    std::string PRINTER; // the chosen printer; empty when none is chosen
    int UNITS = 0;
    bool USECKEDITOR = true;
    bool MANYDEVICES = false;
    bool PAIRDEVICES = true;
    bool LASTTEAMNAME = false;
    int MODE = 0;
    std::string SLAVEID;
    std::string TAGFILTER;
    std::string MASTERID; // not edited; written back unchanged
};

// The online service and the venue-network service, edited on the setup page only.
struct TServiceSetup {
    std::string ONLINEURL;
    std::string UPLOADURL;
    std::string ONLINECAFILE;
    std::string UPDATEKEY;
    bool LANSERVICE = false;
    std::string LANPORT = "1443";
    // Empty keeps the stored password: it is never shown back, so a blank box means unchanged.
    // Saved as its salted hash only.
    std::string NewLanPassword;
    // The results site published to a bucket or a web folder.
    bool PUBLISH = false;
    std::string PUBLISHTARGET;
    std::string PUBLISHENDPOINT;
    std::string PUBLISHREGION;
    std::string PUBLISHKEYFILE;
    std::string PUBLISHUSER;
};

TSetupValues SetupValuesFrom(const TSettings& settings);
TServiceSetup ServiceSetupFrom(const TSettings& settings);

// The one rule that stops a save: a slave must name its master. The failure's message is HTML
// for a page (fixed text with translation markers).
TResult CheckSetup(const TSetupValues& values);
// Whether the master id box shows red: its trimmed text is empty.
bool MasterIdMissing(const std::string& slaveId);

// The port box's text up to the first "=", trimmed.
std::string ScalePortFromText(const std::string& text);
// The digits of a numbers-only field, as a key filter that refuses every other key leaves it.
std::string DigitsOnly(const std::string& text);
// A text that goes into one line of the settings file: control characters removed, so a line
// break cannot start another key.
std::string SettingsLineText(const std::string& text);

// Writes the setup keys into section "SETTINGS" in the dialog's order: PORT, AUTOSCROLL,
// SCROLLDELAY, PRINTER, UNITS, PRINTERWIDTH, PRINTERCOPIES, USECKEDITOR, MODE, SIGNATURE,
// SCALEPORT, SCALEACTIVE, ASKFORTAG, MASTERID, SLAVEID, MANYDEVICES, PAIRDEVICES, LASTTEAMNAME,
// TAGFILTER.
// Refuses (false, nothing written) what CheckSetup refuses.
[[nodiscard]] bool SaveSetup(const std::string& iniPath, const TSetupValues& values);
// As above, for an editor that showed the values shown: a key whose value the official left as
// shown keeps the text the file holds (a hand-edited "PORT=abc", a MODE out of range), so only
// what was changed is rewritten. A key missing from the file is written.
[[nodiscard]] bool SaveSetup(const std::string& iniPath, const TSetupValues& values,
                             const TSetupValues& shown);
// Writes the service keys after them; a new station password as its hash.
[[nodiscard]] bool SaveServiceSetup(const std::string& iniPath, const TServiceSetup& service);

} // namespace ws
