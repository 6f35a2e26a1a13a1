#pragma once
// Receipts of weigh-ins: the body read from the competition database, the whole receipt, and
// printing it on a background thread so the caller never waits for or hears from the printer.
#include "devices/raw_printer.h"
#include "devices/receipt_text.h"
#include "support/settings.h"

#include <functional>
#include <optional>
#include <string>

namespace ws {

inline constexpr const char* NoLastWeighInText = "Error Finding Last Weighed in ID";

// The address a receipt's QR code carries for a team; empty: no code.
using TTeamAddressFn = std::function<std::string(long long teamId)>;

// Where and how receipts print.
struct TReceiptPrinter {
    std::string Name = NoPrinter;
    int Width = 40;
    int Copies = 1;
    bool Signature = false;
    // With it, a receipt carries a QR code of TeamAddress for the weigh-in's team.
    TTeamAddressFn TeamAddress;
    std::string DefaultsDirectory = ws::DefaultsDirectory();
};
TReceiptPrinter ReceiptPrinterFromSettings(const TSettings& settings);

// The body lines of one weigh-in: its values as label/value lines, then the team's totals. An
// empty id means the competition's last weigh-in; with none, the body is NoLastWeighInText. An
// id that is not a number or names no weigh-in gives an empty body.
std::string ReceiptBody(const std::string& weighInId, const std::string& databaseFile,
                        const TReceiptLayout& layout);
// The team of the weigh-in (empty id: the last); none when there is no such weigh-in.
std::optional<long long> ReceiptTeam(const std::string& weighInId, const std::string& databaseFile);

// Composes the receipt of one weigh-in (empty id: the last) and starts printing it.
void PrintReceipt(const std::string& competitionName, const std::string& weighInId,
                  const std::string& databaseFile, const std::string& language,
                  const TTranslateFn& translate, const TReceiptPrinter& printer);
// As PrintReceipt with the printer of the current settings; teamAddress gives the QR code's
// address when the settings ask for one.
void PrintReceipt(const std::string& competitionName, const std::string& weighInId,
                  const std::string& databaseFile, const std::string& language,
                  const TTranslateFn& translate = ReaderLanguageTranslation(),
                  const TTeamAddressFn& teamAddress = {});

// A sample receipt with ten "Name ... Value" lines, when a printer is set.
void TestReceipt(const std::string& competitionName, const std::string& language,
                 const TTranslateFn& translate, const TReceiptPrinter& printer);
void TestReceipt(const std::string& competitionName, const std::string& language,
                 const TTranslateFn& translate = ReaderLanguageTranslation());

} // namespace ws
