#include "support/setup_values.h"

#include "support/ini_file.h"
#include "support/password_hash.h"
#include "support/text_utils.h"

#include <cctype>

namespace ws {

TSetupValues SetupValuesFrom(const TSettings& s) {
    TSetupValues v;
    v.PORT = s.PORT;
    v.AUTOSCROLL = s.AUTOSCROLL;
    v.SCROLLDELAY = std::to_string(s.SCROLLDELAY);
    v.SCALEACTIVE = s.SCALEACTIVE;
    v.ScalePortText = s.SCALEPORT;
    v.ASKFORTAG = s.ASKFORTAG;
    v.SIGNATURE = s.SIGNATURE;
    v.PRINTERWIDTH = std::to_string(s.PRINTERWIDTH);
    v.PRINTERCOPIES = std::to_string(s.PRINTERCOPIES);
    v.PRINTER = s.PRINTER;
    v.UNITS = s.UNITS;
    v.USECKEDITOR = s.USECKEDITOR;
    v.MANYDEVICES = s.MANYDEVICES;
    v.PAIRDEVICES = s.PAIRDEVICES;
    v.LASTTEAMNAME = s.LASTTEAMNAME;
    v.MODE = s.MODE;
    v.SLAVEID = s.SLAVEID;
    v.TAGFILTER = s.TAGFILTER;
    v.MASTERID = s.MASTERID;
    return v;
}

TServiceSetup ServiceSetupFrom(const TSettings& s) {
    TServiceSetup v;
    v.ONLINEURL = s.ONLINEURL;
    v.UPLOADURL = s.UPLOADURL;
    v.ONLINECAFILE = s.ONLINECAFILE;
    v.UPDATEKEY = s.UPDATEKEY;
    v.LANSERVICE = s.LANSERVICE;
    v.LANPORT = std::to_string(s.LANPORT);
    return v;
}

bool MasterIdMissing(const std::string& slaveId) {
    return Trim(slaveId).empty();
}

TResult CheckSetup(const TSetupValues& values) {
    if (values.MODE == static_cast<int>(TStationMode::Slave) && MasterIdMissing(values.SLAVEID))
        return TResult::Failure("SlaveWithoutMaster",
                                "<tl>A slave station needs the ID of its master weigh "
                                "station. Nothing was saved.</tl>");
    return TResult::Success();
}

std::string ScalePortFromText(const std::string& text) {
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

bool SaveSetup(const std::string& iniPath, const TSetupValues& v) {
    if (!CheckSetup(v)) return false;
    TIniFile ini(iniPath);
    const char* section = SettingsSection;
    ini.WriteString(section, "PORT", DigitsOnly(v.PORT));
    ini.WriteBool(section, "AUTOSCROLL", v.AUTOSCROLL);
    ini.WriteString(section, "SCROLLDELAY", DigitsOnly(v.SCROLLDELAY));
    ini.WriteString(section, "PRINTER",
                    v.PRINTER.empty() ? std::string(NoPrinter) : SettingsLineText(v.PRINTER));
    ini.WriteInteger(section, "UNITS", v.UNITS);
    ini.WriteString(section, "PRINTERWIDTH", DigitsOnly(v.PRINTERWIDTH));
    ini.WriteString(section, "PRINTERCOPIES", DigitsOnly(v.PRINTERCOPIES));
    ini.WriteBool(section, "USECKEDITOR", v.USECKEDITOR);
    ini.WriteInteger(section, "MODE", v.MODE);
    ini.WriteBool(section, "SIGNATURE", v.SIGNATURE);
    ini.WriteString(section, "SCALEPORT", SettingsLineText(ScalePortFromText(v.ScalePortText)));
    ini.WriteBool(section, "SCALEACTIVE", v.SCALEACTIVE);
    ini.WriteBool(section, "ASKFORTAG", v.ASKFORTAG);
    ini.WriteString(section, "MASTERID", SettingsLineText(v.MASTERID));
    ini.WriteString(section, "SLAVEID", SettingsLineText(v.SLAVEID));
    ini.WriteBool(section, "MANYDEVICES", v.MANYDEVICES);
    ini.WriteBool(section, "PAIRDEVICES", v.PAIRDEVICES);
    ini.WriteBool(section, "LASTTEAMNAME", v.LASTTEAMNAME);
    ini.WriteString(section, "TAGFILTER", SettingsLineText(v.TAGFILTER));
    return ini.Save();
}

bool SaveServiceSetup(const std::string& iniPath, const TServiceSetup& v) {
    TIniFile ini(iniPath);
    const char* section = SettingsSection;
    ini.WriteString(section, "ONLINEURL", SettingsLineText(Trim(v.ONLINEURL)));
    ini.WriteString(section, "UPLOADURL", SettingsLineText(Trim(v.UPLOADURL)));
    ini.WriteString(section, "ONLINECAFILE", SettingsLineText(Trim(v.ONLINECAFILE)));
    ini.WriteString(section, "UPDATEKEY", SettingsLineText(Trim(v.UPDATEKEY)));
    ini.WriteBool(section, "LANSERVICE", v.LANSERVICE);
    ini.WriteString(section, "LANPORT", DigitsOnly(v.LANPORT));
    if (!v.NewLanPassword.empty()) {
        // Only the hash is kept: the settings file is readable by whoever uses the computer.
        std::string hash = HashPassword(v.NewLanPassword);
        if (hash.empty()) return false;
        ini.WriteString(section, "LANPASSWORD", hash);
    }
    return ini.Save();
}

} // namespace ws
