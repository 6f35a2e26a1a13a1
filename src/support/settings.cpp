/*
 * Loads the station's settings by running every row of SettingFields() over the ini file's
 * SETTINGS section, writes single keys back, makes station identifiers and keeps the process-wide
 * settings in a TSnapshot that readers copy and writers replace whole. LoadSettings fills a
 * default TSettings first, so a missing key keeps its initializer, and only then gives an empty
 * MASTERID a new id.
 */
#include "support/settings.h"

#include "support/ini_file.h"
#include "support/setting_fields.h"
#include "support/snapshot.h"

#include <charconv>
#include <mutex>
#include <random>

namespace ws {
namespace {

// Seeded once on first use; NewStationId's mutex guards every draw, as one mt19937 must not be
// used by two threads at once.
std::mt19937& StationIdRandom() {
    static std::mt19937 generator(std::random_device{}());
    return generator;
}

TSnapshot<TSettings>& SettingsSnapshot() {
    static TSnapshot<TSettings> settings;
    return settings;
}

} // namespace

int TSettings::PortNumber() const {
    int port = 0;
    // A text such as "80x" parses 80 but leaves end short of the text's end, so it gives
    // DefaultWebPort, as do "", "-1" and "70000".
    auto [end, error] = std::from_chars(PORT.data(), PORT.data() + PORT.size(), port);
    if (PORT.empty() || error != std::errc() || end != PORT.data() + PORT.size() || port < 0 ||
        port > 65535)
        return DefaultWebPort;
    return port;
}

TStationMode TSettings::Mode() const {
    // MODE 2 gives Master; a hand-edited 7 or -1 gives Standalone.
    return MODE >= 0 && MODE <= 3 ? static_cast<TStationMode>(MODE) : TStationMode::Standalone;
}

TSettings LoadSettings(const std::string& iniPath) {
    TIniFile ini(iniPath);
    TSettings s;
    for (const TSettingField& field : SettingFields())
        ReadSettingField(ini, field, s);
    // The new id is only in the returned value; SaveMasterId is what writes it to the file.
    if (s.MASTERID.empty()) s.MASTERID = NewStationId();
    return s;
}

TResult SaveMasterId(const std::string& iniPath, const std::string& masterId) {
    TIniFile ini(iniPath);
    ini.WriteString(SettingsSection, "MASTERID", masterId);
    return ini.Save();
}

TResult SaveLanPassword(const std::string& iniPath, const std::string& hash) {
    TIniFile ini(iniPath);
    ini.WriteString(SettingsSection, "LANPASSWORD", hash);
    return ini.Save();
}

std::string NewStationId() {
    static std::mutex mutex;
    std::lock_guard guard(mutex);
    // Each part is drawn from 100 to 998 inclusive, giving ids like "347-102-998".
    std::uniform_int_distribution<int> part(100, 998);
    auto& random = StationIdRandom();
    return std::to_string(part(random)) + "-" + std::to_string(part(random)) + "-" +
           std::to_string(part(random));
}

std::shared_ptr<const TSettings> Settings() {
    return SettingsSnapshot().Get();
}

void PublishSettings(TSettings settings) {
    SettingsSnapshot().Publish(std::move(settings));
}

std::string FormatFloat(double value, int decimals) {
    // to_chars ignores the C locale, which a desktop toolkit may have changed.
    char buffer[512];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // A value whose fixed-point text does not fit the buffer gives "0".
    if (error != std::errc()) return "0";
    return std::string(buffer, end);
}

} // namespace ws
