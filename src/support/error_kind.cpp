/*
 * Maps each TErrorKind to the name shown before a message through a table indexed by the
 * enumerator's value. A compile-time check ties the table to the enum, so adding or reordering a
 * kind without the matching row in the same place stops the build.
 */
#include "support/error_kind.h"

#include <array>
#include <utility>

namespace ws {

namespace {

using enum TErrorKind;

// The names are what operators have seen before the messages; some read as the code's names.
constexpr std::pair<TErrorKind, std::string_view> KindNames[] = {
    {None, ""},
    {NoValue, "TValueOr"},
    {Archive, "Archive"},
    {Backup, "Backup"},
    {BackupNewer, "Newer"},
    {Certificate, "Certificate"},
    {Confirm, "Confirm"},
    {Connection, "TfbConnection"},
    {Database, "Database"},
    {DatabaseEngine, "FbException"},
    {DownloadLatest, "DownloadLatest"},
    {EditLanguage, "EditLanguage"},
    {EngineStart, "InitDatabaseEngine"},
    {File, "File"},
    {Form, "Form"},
    {FormulaArgumentCount, "ArgumentCountError"},
    {FormulaDivisionByZero, "DivisionByZeroError"},
    {FormulaDomain, "DomainError"},
    {FormulaNonFinite, "NonFiniteResultError"},
    {FormulaSyntax, "SyntaxError"},
    {FormulaUnknownName, "UnknownNameError"},
    {HttpServer, "THTTPServer"},
    {InstallUpdate, "InstallUpdate"},
    {LanAuthority, "LanAuthority"},
    {LanService, "TLanService"},
    {LanStore, "TLanStore"},
    {MasterResults, "MasterResults"},
    {OnlineRequest, "OnlineRequest"},
    {OnlineService, "OnlineService"},
    {Pdf, "PDF"},
    {Photo, "Photo"},
    {Printer, "PrintRaw"},
    {Publish, "Publish"},
    {QrCode, "QR"},
    {Recalc, "Recalc"},
    {ResultsBusy, "TResultsLock"},
    {ResultsModel, "TResultsModel"},
    {Scale, "Scale"},
    {SerialPort, "TSerialPort"},
    {SlaveWithoutMaster, "SlaveWithoutMaster"},
    {StationDirectories, "CreateStationDirectories"},
    {Tls, "TLS"},
    {Update, "Update"},
    {UpdateLanguage, "UpdateLanguage"},
    {UpdateSignature, "UpdateSignature"},
    {Unexpected, "std::exception"},
    {Unknown, "unknown"},
};

// Each row's kind must equal its index and the table must end with Unknown, so every enumerator
// from None to Unknown has exactly one row.
constexpr bool EachRowAtItsKind() {
    for (std::size_t i = 0; i < std::size(KindNames); ++i)
        if (static_cast<std::size_t>(KindNames[i].first) != i) return false;
    return static_cast<std::size_t>(Unknown) + 1 == std::size(KindNames);
}
static_assert(EachRowAtItsKind(), "one row per kind, in the enum's order");

} // namespace

// Indexes without a range check; only declared kinds may be passed.
std::string_view ErrorKindName(TErrorKind kind) {
    return KindNames[static_cast<std::size_t>(kind)].second;
}

} // namespace ws
