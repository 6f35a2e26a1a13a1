#include "support/settings.h"

#include "support/ini_file.h"
#include "support/snapshot.h"

#include <charconv>
#include <mutex>
#include <random>

namespace ws {
namespace {

constexpr int DefaultPort = 1080;

std::mt19937& StationIdRandom() {
    static std::mt19937 generator(std::random_device{}());
    return generator;
}

TSnapshot<TSettings>& SettingsSnapshot() {
    static TSnapshot<TSettings> settings;
    return settings;
}

int ReadInt(const TIniFile& ini, const char* key, int fallback) {
    return static_cast<int>(ini.ReadInteger(SettingsSection, key, fallback));
}

} // namespace

int TSettings::PortNumber() const {
    int port = 0;
    auto [end, error] = std::from_chars(PORT.data(), PORT.data() + PORT.size(), port);
    if (PORT.empty() || error != std::errc() || end != PORT.data() + PORT.size() || port < 0 ||
        port > 65535)
        return DefaultPort;
    return port;
}

TStationMode TSettings::Mode() const {
    return MODE >= 0 && MODE <= 3 ? static_cast<TStationMode>(MODE) : TStationMode::Standalone;
}

TSettings LoadSettings(const std::string& iniPath) {
    TIniFile ini(iniPath);
    TSettings s;
    const char* section = SettingsSection;
    s.PORT = ini.ReadString(section, "PORT", s.PORT);
    s.AUTOSCROLL = ini.ReadBool(section, "AUTOSCROLL", s.AUTOSCROLL);
    s.SCROLLDELAY = ReadInt(ini, "SCROLLDELAY", s.SCROLLDELAY);
    s.PRINTER = ini.ReadString(section, "PRINTER", s.PRINTER);
    s.UNITS = ReadInt(ini, "UNITS", s.UNITS);
    s.PRINTERWIDTH = ReadInt(ini, "PRINTERWIDTH", s.PRINTERWIDTH);
    s.PRINTERCOPIES = ReadInt(ini, "PRINTERCOPIES", s.PRINTERCOPIES);
    s.USECKEDITOR = ini.ReadBool(section, "USECKEDITOR", s.USECKEDITOR);
    s.MODE = ReadInt(ini, "MODE", s.MODE);
    s.SIGNATURE = ini.ReadBool(section, "SIGNATURE", s.SIGNATURE);
    s.ASKFORTAG = ini.ReadBool(section, "ASKFORTAG", s.ASKFORTAG);
    s.MASTERID = ini.ReadString(section, "MASTERID", "");
    if (s.MASTERID.empty()) s.MASTERID = NewStationId();
    s.SLAVEID = ini.ReadString(section, "SLAVEID", s.SLAVEID);
    s.MANYDEVICES = ini.ReadBool(section, "MANYDEVICES", s.MANYDEVICES);
    s.PAIRDEVICES = ini.ReadBool(section, "PAIRDEVICES", s.PAIRDEVICES);
    s.LASTTEAMNAME = ini.ReadBool(section, "LASTTEAMNAME", s.LASTTEAMNAME);
    s.TAGFILTER = ini.ReadString(section, "TAGFILTER", s.TAGFILTER);
    s.SCALEPORT = ini.ReadString(section, "SCALEPORT", s.SCALEPORT);
    s.SCALEACTIVE = ini.ReadBool(section, "SCALEACTIVE", s.SCALEACTIVE);
    s.ONLINEURL = ini.ReadString(section, "ONLINEURL", s.ONLINEURL);
    s.UPLOADURL = ini.ReadString(section, "UPLOADURL", s.UPLOADURL);
    s.ONLINECAFILE = ini.ReadString(section, "ONLINECAFILE", s.ONLINECAFILE);
    s.UPDATEKEY = ini.ReadString(section, "UPDATEKEY", s.UPDATEKEY);
    s.LANSERVICE = ini.ReadBool(section, "LANSERVICE", s.LANSERVICE);
    s.LANPASSWORD = ini.ReadString(section, "LANPASSWORD", s.LANPASSWORD);
    s.LANPORT = ReadInt(ini, "LANPORT", s.LANPORT);
    s.PUBLISH = ini.ReadBool(section, "PUBLISH", s.PUBLISH);
    s.PUBLISHTARGET = ini.ReadString(section, "PUBLISHTARGET", s.PUBLISHTARGET);
    s.PUBLISHENDPOINT = ini.ReadString(section, "PUBLISHENDPOINT", s.PUBLISHENDPOINT);
    s.PUBLISHREGION = ini.ReadString(section, "PUBLISHREGION", s.PUBLISHREGION);
    s.PUBLISHKEYFILE = ini.ReadString(section, "PUBLISHKEYFILE", s.PUBLISHKEYFILE);
    s.PUBLISHUSER = ini.ReadString(section, "PUBLISHUSER", s.PUBLISHUSER);
    return s;
}

bool SaveSettings(const std::string& iniPath, const TSettings& s) {
    TIniFile ini(iniPath);
    const char* section = SettingsSection;
    ini.WriteString(section, "PORT", s.PORT);
    ini.WriteBool(section, "AUTOSCROLL", s.AUTOSCROLL);
    ini.WriteInteger(section, "SCROLLDELAY", s.SCROLLDELAY);
    ini.WriteString(section, "PRINTER", s.PRINTER);
    ini.WriteInteger(section, "UNITS", s.UNITS);
    ini.WriteInteger(section, "PRINTERWIDTH", s.PRINTERWIDTH);
    ini.WriteInteger(section, "PRINTERCOPIES", s.PRINTERCOPIES);
    ini.WriteBool(section, "USECKEDITOR", s.USECKEDITOR);
    ini.WriteInteger(section, "MODE", s.MODE);
    ini.WriteBool(section, "SIGNATURE", s.SIGNATURE);
    ini.WriteString(section, "SCALEPORT", s.SCALEPORT);
    ini.WriteBool(section, "SCALEACTIVE", s.SCALEACTIVE);
    ini.WriteBool(section, "ASKFORTAG", s.ASKFORTAG);
    ini.WriteString(section, "MASTERID", s.MASTERID);
    ini.WriteString(section, "SLAVEID", s.SLAVEID);
    ini.WriteBool(section, "MANYDEVICES", s.MANYDEVICES);
    ini.WriteBool(section, "PAIRDEVICES", s.PAIRDEVICES);
    ini.WriteBool(section, "LASTTEAMNAME", s.LASTTEAMNAME);
    ini.WriteString(section, "TAGFILTER", s.TAGFILTER);
    ini.WriteString(section, "ONLINEURL", s.ONLINEURL);
    ini.WriteString(section, "UPLOADURL", s.UPLOADURL);
    ini.WriteString(section, "ONLINECAFILE", s.ONLINECAFILE);
    ini.WriteString(section, "UPDATEKEY", s.UPDATEKEY);
    ini.WriteBool(section, "LANSERVICE", s.LANSERVICE);
    ini.WriteString(section, "LANPASSWORD", s.LANPASSWORD);
    ini.WriteInteger(section, "LANPORT", s.LANPORT);
    return ini.Save();
}

bool SaveMasterId(const std::string& iniPath, const std::string& masterId) {
    TIniFile ini(iniPath);
    ini.WriteString(SettingsSection, "MASTERID", masterId);
    return ini.Save();
}

bool SaveLanPassword(const std::string& iniPath, const std::string& hash) {
    TIniFile ini(iniPath);
    ini.WriteString(SettingsSection, "LANPASSWORD", hash);
    return ini.Save();
}

std::string NewStationId() {
    static std::mutex mutex;
    std::lock_guard guard(mutex);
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
    if (error != std::errc()) return "0";
    return std::string(buffer, end);
}

} // namespace ws
