#pragma once
// One row per setting: its key in the file, its member of TSettings (whose initializer is the
// default), how the setup edits and cleans it, its label and its group on the setup page. The
// rows drive loading and saving the file, the setup's values, the setup page's form and post
// and the setup dialog; a new setting is a TSettings member and a row (setting_fields.cpp).
#include "support/settings.h"

#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace ws {

// How the setup edits a setting, and so how its typed text is cleaned before it is written.
enum class TSettingKind {
    Text,        // one line
    Trimmed,     // one line without the blanks around it (addresses, file names)
    Digits,      // numbers-only: the digits as typed, empty included
    Flag,        // a check box: "1" or "0"
    Choice,      // one of the row's choices, by its position
    PrinterName, // a printer's name; none chosen is NoPrinter
    ScalePort,   // the port box's text up to the first "="
    Password,    // never shown back; a new one is written as its salted hash, a blank keeps it
    Hidden,      // shown nowhere (the station's own id), written back unchanged
};

// The groups of the setup page, in its order; the dialog's tabs are the first four.
enum class TSetupSection {
    None,
    WebServer,
    Scale,
    Printer,
    Other,
    OnlineService,
    VenueService,
    Publishing,
};

using TSettingMember = std::variant<std::string TSettings::*, int TSettings::*, bool TSettings::*>;

struct TSettingField {
    const char* Key;
    TSettingMember Member; // its default is the member's initializer
    TSettingKind Kind;
    TSetupSection Section;
    const char* Label;
    const char* Hint = "";                     // the field's title (tooltip)
    std::span<const char* const> Choices = {}; // the labels of a Choice, in value order
};

// Every setting, in the order the setup writes them into the file.
std::span<const TSettingField> SettingFields();
const char* SetupSectionTitle(TSetupSection section);

class TIniFile;
// Reads one key of section "SETTINGS" into its member; the member's value so far is the
// default, kept when the key is missing or not a number.
void ReadSettingField(const TIniFile& ini, const TSettingField& field, TSettings& settings);

// A setting's value as the file holds it: "1"/"0" for a flag, a number in decimal.
std::string SettingText(const TSettings& settings, const TSettingField& field);

} // namespace ws
