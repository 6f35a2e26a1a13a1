/*
 * Describes each setting once, in a table of key, member pointer, input kind, setup section and
 * label. Reading the ini file, showing a value as text and building the setup page all walk this
 * same list. SettingText and ReadSettingField use std::visit to pick a branch by the type of the
 * member pointer, handling bool, int and string members differently. The order of the table is
 * also the order in which the setup writes keys.
 */
#include "support/setting_fields.h"

#include "support/ini_file.h"

#include <algorithm>
#include <type_traits>

namespace ws {
namespace {

using enum TSettingKind;
using enum TSetupSection;
using S = TSettings;

// A Choice field offers these entries in this order.
constexpr const char* UnitChoices[] = {"Metric", "Imperial"};
constexpr const char* ModeChoices[] = {"Standalone", "Test", "Master", "Slave"};

// In the order the setup writes them: a key missing from the file is added after the last.
const TSettingField Fields[] = {
    {"PORT", &S::PORT, Digits, WebServer, "Web Server Port"},
    {"AUTOSCROLL", &S::AUTOSCROLL, Flag, WebServer, "Autoscroll on remote screens"},
    {"SCROLLDELAY", &S::SCROLLDELAY, Digits, WebServer, "Scroll Delay",
     "Bigger is slower and smaller is faster"},
    {"PRINTER", &S::PRINTER, PrinterName, Printer, "Select your Receipt Printer"},
    {"UNITS", &S::UNITS, Choice, Other, "Units", "", UnitChoices},
    {"PRINTERWIDTH", &S::PRINTERWIDTH, Digits, Printer, "Printer Width"},
    {"PRINTERCOPIES", &S::PRINTERCOPIES, Digits, Printer, "Copies"},
    {"USECKEDITOR", &S::USECKEDITOR, Flag, Other, "Use a HTML Markup Editor for notes"},
    {"MODE", &S::MODE, Choice, Other, "Mode", "", ModeChoices},
    {"SIGNATURE", &S::SIGNATURE, Flag, Printer, "Leave Space for Angler Signature on Receipt"},
    {"RECEIPTQR", &S::RECEIPTQR, Flag, Printer, "QR Code of the Team's Page on Receipts"},
    {"SCALEPORT", &S::SCALEPORT, ScalePort, Scale, "Comm Port"},
    {"SCALEACTIVE", &S::SCALEACTIVE, Flag, Scale, "Is there a Scale Connected via a Serial Port"},
    {"ASKFORTAG", &S::ASKFORTAG, Flag, Scale, "Use Tags Numbers to Identify Teams"},
    {"MASTERID", &S::MASTERID, Hidden, None, ""},
    {"SLAVEID", &S::SLAVEID, Text, Other, "ID of Master Weigh Station"},
    {"MANYDEVICES", &S::MANYDEVICES, Flag, Other, "Allow multiple Devices to Weigh Fish"},
    {"PAIRDEVICES", &S::PAIRDEVICES, Flag, Other,
     "Only paired Weigh Devices may weigh (see Weigh devices)"},
    {"LASTTEAMNAME", &S::LASTTEAMNAME, Flag, Other, "Remember Last Name and Species"},
    {"TAGFILTER", &S::TAGFILTER, Text, Other, "Filter Teams by Tags",
     "If blank then no filter is applied.  Filters are applied partiallly matched left e.g. "
     "Zone A*"},
    {"ONLINEURL", &S::ONLINEURL, Trimmed, OnlineService, "Service address"},
    {"UPLOADURL", &S::UPLOADURL, Trimmed, OnlineService, "Upload address"},
    {"ONLINECAFILE", &S::ONLINECAFILE, Trimmed, OnlineService, "Extra CA certificates (PEM file)"},
    {"UPDATEKEY", &S::UPDATEKEY, Trimmed, OnlineService, "Update signing key (PEM file)"},
    {"LANSERVICE", &S::LANSERVICE, Flag, VenueService, "Serve the slaves on the venue network"},
    {"LANPORT", &S::LANPORT, Digits, VenueService, "Service port"},
    {"LANPASSWORD", &S::LANPASSWORD, Password, VenueService, "Station password"},
    {"PUBLISH", &S::PUBLISH, Flag, Publishing, "Publish the results site"},
    {"PUBLISHTARGET", &S::PUBLISHTARGET, Trimmed, Publishing,
     "Bucket (s3://bucket/prefix) or web folder (https://host/path/)"},
    {"PUBLISHENDPOINT", &S::PUBLISHENDPOINT, Trimmed, Publishing,
     "Bucket service address (endpoint)"},
    {"PUBLISHREGION", &S::PUBLISHREGION, Trimmed, Publishing, "Bucket region"},
    {"PUBLISHUSER", &S::PUBLISHUSER, Trimmed, Publishing, "Web folder user"},
    {"PUBLISHCAFILE", &S::PUBLISHCAFILE, Trimmed, Publishing,
     "CA certificates of the target (PEM file)", "If blank then the system's CA certificates"},
    {"PUBLISHKEYFILE", &S::PUBLISHKEYFILE, Trimmed, Publishing,
     "Key or password file (readable by its owner only)"},
};

} // namespace

// A view of the static table in table order, valid for the whole run.
std::span<const TSettingField> SettingFields() {
    return Fields;
}

// Gives the setup page's section titles; None, the section of the hidden MASTERID field, has no
// title.
const char* SetupSectionTitle(TSetupSection section) {
    switch (section) {
    case WebServer:
        return "Local Web Server";
    case Scale:
        return "Scale";
    case Printer:
        return "Printer";
    case Other:
        return "Other";
    case OnlineService:
        return "Online Service";
    case VenueService:
        return "Venue Network Service";
    case Publishing:
        return "Results Site on the Internet";
    case None:
        // None falls through to the empty title below, and a section added without a case here
        // would also show no title.
        break;
    }
    return "";
}

std::string SettingText(const TSettings& settings, const TSettingField& field) {
    // field.Member holds a pointer to one member of TSettings; visit calls the lambda with that
    // pointer's own type, so each branch is chosen at compile time.
    return std::visit(
        [&](auto member) -> std::string {
            const auto& value = settings.*member;
            using T = std::remove_cvref_t<decltype(value)>;
            // A bool becomes "1" or "0" and an int becomes decimal text, so PORT 8080 gives
            // "8080"; any other member is returned as std::string as it is.
            if constexpr (std::is_same_v<T, bool>)
                return value ? "1" : "0";
            else if constexpr (std::is_same_v<T, int>)
                return std::to_string(value);
            else
                return value;
        },
        field.Member);
}

void ReadSettingField(const TIniFile& ini, const TSettingField& field, TSettings& s) {
    // Every field is read from the one section SettingsSection.
    const char* section = SettingsSection;
    std::visit(
        [&](auto member) {
            // The value is a non-const reference here, so only the reference is stripped to get
            // its type.
            auto& value = s.*member;
            using T = std::remove_reference_t<decltype(value)>;
            // Each read passes the member's current value as the default, so a key missing from
            // the file leaves that member as it was; ReadInteger's result is narrowed to int.
            if constexpr (std::is_same_v<T, bool>)
                value = ini.ReadBool(section, field.Key, value);
            else if constexpr (std::is_same_v<T, int>)
                value = static_cast<int>(ini.ReadInteger(section, field.Key, value));
            else
                value = ini.ReadString(section, field.Key, value);
        },
        field.Member);
}

} // namespace ws
