#include "support/setup_values.h"

#include "support/ini_file.h"
#include "support/password_hash.h"
#include "support/text_utils.h"

#include <cctype>
#include <functional>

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
    v.PUBLISH = s.PUBLISH;
    v.PUBLISHTARGET = s.PUBLISHTARGET;
    v.PUBLISHENDPOINT = s.PUBLISHENDPOINT;
    v.PUBLISHREGION = s.PUBLISHREGION;
    v.PUBLISHKEYFILE = s.PUBLISHKEYFILE;
    v.PUBLISHUSER = s.PUBLISHUSER;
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

namespace {

// Writes a key unless keep says the file's own text stays.
class TSetupWriter {
  public:
    TSetupWriter(TIniFile& ini, std::function<bool(const char* key)> keep)
        : ini_(ini), keep_(std::move(keep)) {}
    void Text(const char* key, const std::string& value) {
        if (!Kept(key)) ini_.WriteString(SettingsSection, key, value);
    }
    void Bool(const char* key, bool value) {
        if (!Kept(key)) ini_.WriteBool(SettingsSection, key, value);
    }
    void Integer(const char* key, int value) {
        if (!Kept(key)) ini_.WriteInteger(SettingsSection, key, value);
    }

  private:
    bool Kept(const char* key) {
        return keep_ && keep_(key) && ini_.KeyExists(SettingsSection, key);
    }

    TIniFile& ini_;
    std::function<bool(const char* key)> keep_;
};

bool WriteSetup(const std::string& iniPath, const TSetupValues& v,
                std::function<bool(const char* key)> unchanged) {
    if (!CheckSetup(v)) return false;
    TIniFile ini(iniPath);
    TSetupWriter w(ini, std::move(unchanged));
    w.Text("PORT", DigitsOnly(v.PORT));
    w.Bool("AUTOSCROLL", v.AUTOSCROLL);
    w.Text("SCROLLDELAY", DigitsOnly(v.SCROLLDELAY));
    w.Text("PRINTER", v.PRINTER.empty() ? std::string(NoPrinter) : SettingsLineText(v.PRINTER));
    w.Integer("UNITS", v.UNITS);
    w.Text("PRINTERWIDTH", DigitsOnly(v.PRINTERWIDTH));
    w.Text("PRINTERCOPIES", DigitsOnly(v.PRINTERCOPIES));
    w.Bool("USECKEDITOR", v.USECKEDITOR);
    w.Integer("MODE", v.MODE);
    w.Bool("SIGNATURE", v.SIGNATURE);
    w.Text("SCALEPORT", SettingsLineText(ScalePortFromText(v.ScalePortText)));
    w.Bool("SCALEACTIVE", v.SCALEACTIVE);
    w.Bool("ASKFORTAG", v.ASKFORTAG);
    w.Text("MASTERID", SettingsLineText(v.MASTERID));
    w.Text("SLAVEID", SettingsLineText(v.SLAVEID));
    w.Bool("MANYDEVICES", v.MANYDEVICES);
    w.Bool("PAIRDEVICES", v.PAIRDEVICES);
    w.Bool("LASTTEAMNAME", v.LASTTEAMNAME);
    w.Text("TAGFILTER", SettingsLineText(v.TAGFILTER));
    return ini.Save();
}

// Whether a key's value is the same in both, by the key's name.
bool SameValue(const char* key, const TSetupValues& a, const TSetupValues& b) {
    const std::string k = key;
    if (k == "PORT") return a.PORT == b.PORT;
    if (k == "AUTOSCROLL") return a.AUTOSCROLL == b.AUTOSCROLL;
    if (k == "SCROLLDELAY") return a.SCROLLDELAY == b.SCROLLDELAY;
    if (k == "PRINTER") return a.PRINTER == b.PRINTER;
    if (k == "UNITS") return a.UNITS == b.UNITS;
    if (k == "PRINTERWIDTH") return a.PRINTERWIDTH == b.PRINTERWIDTH;
    if (k == "PRINTERCOPIES") return a.PRINTERCOPIES == b.PRINTERCOPIES;
    if (k == "USECKEDITOR") return a.USECKEDITOR == b.USECKEDITOR;
    if (k == "MODE") return a.MODE == b.MODE;
    if (k == "SIGNATURE") return a.SIGNATURE == b.SIGNATURE;
    if (k == "SCALEPORT") return a.ScalePortText == b.ScalePortText;
    if (k == "SCALEACTIVE") return a.SCALEACTIVE == b.SCALEACTIVE;
    if (k == "ASKFORTAG") return a.ASKFORTAG == b.ASKFORTAG;
    if (k == "MASTERID") return a.MASTERID == b.MASTERID;
    if (k == "SLAVEID") return a.SLAVEID == b.SLAVEID;
    if (k == "MANYDEVICES") return a.MANYDEVICES == b.MANYDEVICES;
    if (k == "LASTTEAMNAME") return a.LASTTEAMNAME == b.LASTTEAMNAME;
    if (k == "TAGFILTER") return a.TAGFILTER == b.TAGFILTER;
    return false;
}

} // namespace

bool SaveSetup(const std::string& iniPath, const TSetupValues& v) {
    return WriteSetup(iniPath, v, {});
}

bool SaveSetup(const std::string& iniPath, const TSetupValues& v, const TSetupValues& shown) {
    return WriteSetup(iniPath, v, [&](const char* key) { return SameValue(key, v, shown); });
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
    ini.WriteBool(section, "PUBLISH", v.PUBLISH);
    ini.WriteString(section, "PUBLISHTARGET", SettingsLineText(Trim(v.PUBLISHTARGET)));
    ini.WriteString(section, "PUBLISHENDPOINT", SettingsLineText(Trim(v.PUBLISHENDPOINT)));
    ini.WriteString(section, "PUBLISHREGION", SettingsLineText(Trim(v.PUBLISHREGION)));
    ini.WriteString(section, "PUBLISHKEYFILE", SettingsLineText(Trim(v.PUBLISHKEYFILE)));
    ini.WriteString(section, "PUBLISHUSER", SettingsLineText(Trim(v.PUBLISHUSER)));
    if (!v.NewLanPassword.empty()) {
        // Only the hash is kept: the settings file is readable by whoever uses the computer.
        std::string hash = HashPassword(v.NewLanPassword);
        if (hash.empty()) return false;
        ini.WriteString(section, "LANPASSWORD", hash);
    }
    return ini.Save();
}

} // namespace ws
