#pragma once
// What the station's setup edits, as typed, with the rules both the setup dialog and the setup
// page apply before saving: numbers-only fields, the master id a slave needs, the scale port
// cut at "=", and "DO NOT PRINT" when no printer is chosen. Each key's rule is its kind in
// SettingFields() (support/settings.h).
#include "support/result.h"
#include "support/setting_fields.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace ws {

// One text per key of SettingFields() as the setup shows or took it: "1" or "0" for a flag, a
// choice's position, numbers-only fields as typed (empty included: reading the file later
// gives the default). A key it does not hold is not written.
class TSetupValues {
  public:
    bool Holds(std::string_view key) const { return texts_.find(key) != texts_.end(); }
    // Empty when not held.
    const std::string& Text(std::string_view key) const;
    void Set(std::string_view key, std::string text);
    bool Flag(std::string_view key) const { return Text(key) == "1"; }
    void SetFlag(std::string_view key, bool on) { Set(key, on ? "1" : "0"); }
    // The text as a number; 0 when it is not one.
    int Number(std::string_view key) const;
    void SetNumber(std::string_view key, int value) { Set(key, std::to_string(value)); }
    bool operator==(const TSetupValues&) const = default;

  private:
    std::map<std::string, std::string, std::less<>> texts_;
};

// Which keys an editor holds: the page every one, the dialog those of its four tabs and those
// shown nowhere (so a key only the page shows is left as the file has it).
enum class TSetupEditor { Page, Dialog };
bool EditorShows(TSetupEditor editor, const TSettingField& field);

// The values an editor starts from. A password is never shown back: it is held empty.
TSetupValues SetupValuesFrom(const TSettings& settings, TSetupEditor editor = TSetupEditor::Page);

// The one rule that stops a save: a slave must name its master.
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

// Writes the keys values holds into section "SETTINGS", in the order of SettingFields(), each
// cleaned by its kind; a new password as its salted hash, a blank one not at all.
// Refuses (nothing written) what CheckSetup refuses, with its failure.
TResult SaveSetup(const std::string& iniPath, const TSetupValues& values);
// As above, for an editor that showed the values shown: a key whose value the official left as
// shown keeps the text the file holds (a hand-edited "PORT=abc", a MODE out of range), so only
// what was changed is rewritten. A key missing from the file is written.
TResult SaveSetup(const std::string& iniPath, const TSetupValues& values,
                  const TSetupValues& shown);

} // namespace ws
