/*
 * Holds the setup's typed values by key, builds them from the current settings, checks them and
 * writes them into the ini file. SetupValuesFrom turns each field an editor shows into its file
 * text, with passwords left empty. The dialog or page edits that map, and SaveSetup then runs
 * CheckSetup, cleans each held key by its kind and writes it in SettingFields() order before one
 * save. The overload given the shown values skips keys left as shown when the file already has
 * them, so hand-edited texts survive.
 */
#include "support/setup_values.h"

#include "support/ini_file.h"
#include "support/password_hash.h"
#include "support/text_utils.h"

#include <cctype>
#include <charconv>
#include <optional>

namespace ws {

// A missing key gets a reference to a function-local static empty string, so the result stays
// valid after the call.
const std::string& TSetupValues::Text(std::string_view key) const {
    static const std::string none;
    auto found = texts_.find(key);
    return found == texts_.end() ? none : found->second;
}

void TSetupValues::Set(std::string_view key, std::string text) {
    texts_.insert_or_assign(std::string(key), std::move(text));
}

// Only a whole number counts: "12a" and "" give 0, "-3" gives -3.
int TSetupValues::Number(std::string_view key) const {
    const std::string& text = Text(key);
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

bool EditorShows(TSetupEditor editor, const TSettingField& field) {
    // The dialog leaves out the three service groups, so their keys are not held and SaveSetup
    // leaves them as the file has them.
    return editor == TSetupEditor::Page || (field.Section != TSetupSection::OnlineService &&
                                            field.Section != TSetupSection::VenueService &&
                                            field.Section != TSetupSection::Publishing);
}

TSetupValues SetupValuesFrom(const TSettings& settings, TSetupEditor editor) {
    TSetupValues values;
    for (const TSettingField& field : SettingFields())
        if (EditorShows(editor, field))
            values.Set(field.Key, field.Kind == TSettingKind::Password
                                      ? std::string()
                                      : SettingText(settings, field));
    return values;
}

bool MasterIdMissing(const std::string& slaveId) {
    return Trim(slaveId).empty();
}

TResult CheckSetup(const TSetupValues& values) {
    // MODE is compared as a number, so "3" is Slave; a SLAVEID of blanks only counts as missing.
    if (values.Number("MODE") == static_cast<int>(TStationMode::Slave) &&
        MasterIdMissing(values.Text("SLAVEID")))
        return TResult::HtmlFailure(TErrorKind::SlaveWithoutMaster,
                                    "<tl>A slave station needs the ID of its master weigh "
                                    "station. Nothing was saved.</tl>");
    return TResult::Success();
}

std::string ScalePortFromText(const std::string& text) {
    // Without "=", find gives npos and substr takes the whole text: "COM3=scale" gives "COM3",
    // "COM3" stays "COM3".
    return Trim(text.substr(0, text.find('=')));
}

std::string DigitsOnly(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (std::isdigit(static_cast<unsigned char>(c))) digits.push_back(c);
    return digits;
}

std::string SettingsLineText(const std::string& text) {
    return RemoveControlChars(text);
}

namespace {

// The text a key is written with; none for a blank password (the stored one stays).
std::optional<std::string> CleanedText(const TSettingField& field, const TSetupValues& values) {
    const std::string& text = values.Text(field.Key);
    switch (field.Kind) {
    case TSettingKind::Digits:
        return DigitsOnly(text);
    case TSettingKind::Flag:
        // Any text other than "1" is written as "0".
        return values.Flag(field.Key) ? "1" : "0";
    case TSettingKind::Choice:
        // A choice that is not a number is written as "0".
        return std::to_string(values.Number(field.Key));
    case TSettingKind::PrinterName:
        // An empty printer box is written as NoPrinter, which PrintingOn treats as printing off.
        return text.empty() ? std::string(NoPrinter) : SettingsLineText(text);
    case TSettingKind::ScalePort:
        return SettingsLineText(ScalePortFromText(text));
    case TSettingKind::Trimmed:
        return SettingsLineText(Trim(text));
    case TSettingKind::Password:
        // Only the hash is kept: the settings file is readable by whoever uses the computer.
        if (text.empty()) return std::nullopt;
        return HashPassword(text);
    case TSettingKind::Text:
    case TSettingKind::Hidden:
        break;
    }
    return SettingsLineText(text);
}

// Writes every key values holds unless unchanged says the file's own text stays.
TResult WriteSetup(const std::string& iniPath, const TSetupValues& values,
                   const std::function<bool(const char* key)>& unchanged) {
    // The check runs before the file is opened, so a refused setup writes nothing.
    if (TResult checked = CheckSetup(values); !checked) return checked;
    TIniFile ini(iniPath);
    for (const TSettingField& field : SettingFields()) {
        if (!values.Holds(field.Key)) continue;
        // A key left as shown is skipped only when the file already has it; a key missing from the
        // file is written even when unchanged.
        if (unchanged && unchanged(field.Key) && ini.KeyExists(SettingsSection, field.Key))
            continue;
        std::optional<std::string> text = CleanedText(field, values);
        if (!text) continue;
        // An empty hash is taken as a hashing failure; returning before Save drops the keys
        // already set in memory, so the file stays as it was.
        if (field.Kind == TSettingKind::Password && text->empty())
            return TResult::Failure(TErrorKind::File, "The password could not be hashed");
        ini.WriteString(SettingsSection, field.Key, *text);
    }
    // One save after every key is set, so the file is written once per setup.
    return ini.Save();
}

} // namespace

TResult SaveSetup(const std::string& iniPath, const TSetupValues& values) {
    // An empty function: every held key is written.
    return WriteSetup(iniPath, values, {});
}

TResult SaveSetup(const std::string& iniPath, const TSetupValues& values,
                  const TSetupValues& shown) {
    return WriteSetup(iniPath, values, [&](const char* key) {
        // A key the editor did not show, or whose text differs from what it showed, counts as
        // changed.
        return shown.Holds(key) && shown.Text(key) == values.Text(key);
    });
}

} // namespace ws
