#pragma once
// What went wrong, as a kind a caller can branch on; each kind has the name the status line and
// pages show before the message.
#include <string_view>

namespace ws {

enum class TErrorKind {
    None, // a success
    NoValue,
    Archive,
    Backup,
    BackupNewer, // the station's copy was saved after the backup
    Certificate,
    Confirm, // a weigh-in that needs the operator's confirmation
    Connection,
    Database,
    DatabaseEngine,
    DownloadLatest,
    EditLanguage,
    EngineStart,
    File, // a file of the station could not be written
    Form,
    FormulaArgumentCount,
    FormulaDivisionByZero,
    FormulaDomain,
    FormulaNonFinite,
    FormulaSyntax,
    FormulaUnknownName,
    HttpServer,
    InstallUpdate,
    LanAuthority,
    LanService,
    LanStore,
    MasterResults,
    OnlineRequest,
    OnlineService,
    Pdf,
    Photo,
    Printer,
    Publish,
    QrCode,
    Recalc,
    ResultsBusy, // the results were being refreshed
    ResultsModel,
    Scale,
    SerialPort,
    SlaveWithoutMaster,
    StationDirectories,
    Tls,
    Update,
    UpdateLanguage,
    UpdateSignature,
    Unexpected, // an exception a lower layer caught
    Unknown,
};

// The name shown before a message; empty for None.
std::string_view ErrorKindName(TErrorKind kind);

} // namespace ws
