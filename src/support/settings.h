#pragma once
// The station's settings (section "SETTINGS" of the ini file beside the executable) and the
// process-wide program state. Both are published as immutable snapshots: readers take a copy
// of the pointer and use it for a whole request; writers publish a new value.
#include "support/result.h"
#include "support/station_defaults.h"

#include <memory>
#include <string>

namespace ws {

inline constexpr const char* SettingsSection = "SETTINGS";
inline constexpr const char* NoPrinter = "DO NOT PRINT";

enum class TStationMode { Standalone = 0, Test = 1, Master = 2, Slave = 3 };

struct TSettings {
    std::string PORT = std::to_string(DefaultWebPort);
    bool AUTOSCROLL = false;
    int SCROLLDELAY = 200;
    std::string PRINTER = NoPrinter;
    int UNITS = 0; // 0 metric, 1 imperial
    int PRINTERWIDTH = 40;
    int PRINTERCOPIES = 1;
    bool USECKEDITOR = true;
    int MODE = 0;
    bool SIGNATURE = false;
    // A QR code of the team's page on every receipt: off, as not every receipt printer knows the
    // command.
    bool RECEIPTQR = false;
    bool ASKFORTAG = false;
    std::string MASTERID;
    std::string SLAVEID;
    bool MANYDEVICES = false;
    // With MANYDEVICES: only devices the station has paired may weigh in.
    bool PAIRDEVICES = true;
    bool LASTTEAMNAME = false;
    std::string TAGFILTER;
    std::string SCALEPORT;
    bool SCALEACTIVE = false;
    // Online results service; an empty ONLINEURL means the station works offline.
    std::string ONLINEURL;
    std::string UPLOADURL;    // empty: ONLINEURL + "upload"
    std::string ONLINECAFILE; // extra CA certificates (PEM) to trust
    std::string UPDATEKEY;    // public key (PEM) that signs program updates
    // The master's own service for slaves on the venue network.
    bool LANSERVICE = false;
    std::string LANPASSWORD;
    int LANPORT = DefaultLanPort;
    // The public results site published to a bucket ("s3://bucket/prefix", with its endpoint
    // and region) or a web folder ("https://host/path/", with its user); the key or password
    // file is readable by its owner only. The CA file, when named, holds the certificate
    // authorities trusted for the target instead of the system's (a host with its own CA).
    bool PUBLISH = false;
    std::string PUBLISHTARGET;
    std::string PUBLISHENDPOINT;
    std::string PUBLISHREGION;
    std::string PUBLISHKEYFILE;
    std::string PUBLISHUSER;
    std::string PUBLISHCAFILE;

    // The port as a number; DefaultWebPort when the text is not one.
    int PortNumber() const;
    TStationMode Mode() const;
    bool PrintingOn() const { return !PRINTER.empty() && PRINTER != NoPrinter; }
};

// Reads the file; missing keys and non-numbers give the defaults. A missing MASTERID gets a new
// station identifier (not yet written back). Each key's row is in support/setting_fields.h; the
// setup saves them (support/setup_values.h).
TSettings LoadSettings(const std::string& iniPath);
// Writes only MASTERID back, so a generated identifier persists.
TResult SaveMasterId(const std::string& iniPath, const std::string& masterId);
// Writes only LANPASSWORD back: the hash that replaces a password typed into the file.
TResult SaveLanPassword(const std::string& iniPath, const std::string& hash);

// Three numbers from 100 to 998 joined by "-".
std::string NewStationId();

std::shared_ptr<const TSettings> Settings();
void PublishSettings(TSettings settings);

// The "." decimal separator is used for every number in texts, SQL and pages.
std::string FormatFloat(double value, int decimals);

} // namespace ws
