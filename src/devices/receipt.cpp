/*
 * Turns settings into a TReceiptPrinter and composes receipts from ReceiptBody and ReceiptText.
 * The finished text is handed to TPrintReceipt::Start. The overloads that read settings only fill
 * in the printer and delegate, while the overloads that take a printer compose the receipt.
 */
#include "devices/receipt.h"

#include "devices/print_receipt_thread.h"
#include "support/event_log.h"

#include <exception>

namespace ws {
namespace {

TReceiptLayout LayoutFor(const TReceiptPrinter& printer, const std::string& language,
                         const TTranslateFn& translate) {
    TReceiptLayout layout;
    layout.Width = printer.Width;
    layout.Signature = printer.Signature;
    layout.Language = language;
    // An empty translate keeps the layout's own default Translate.
    if (translate) layout.Translate = translate;
    return layout;
}

void StartPrinting(const TReceiptPrinter& printer, std::string text) {
    TPrintReceipt::Start(printer.Name, std::move(text), printer.Copies, printer.DefaultsDirectory);
}

} // namespace

TReceiptPrinter ReceiptPrinterFromSettings(const TSettings& settings) {
    TReceiptPrinter printer;
    printer.Name = settings.PRINTER;
    printer.Width = settings.PRINTERWIDTH;
    printer.Copies = settings.PRINTERCOPIES;
    printer.Signature = settings.SIGNATURE;
    return printer;
}

void PrintReceipt(const std::string& competitionName, const std::string& weighInId,
                  const std::string& databaseFile, const std::string& language,
                  const TTranslateFn& translate, const TReceiptPrinter& printer) {
    // The weigh-in is stored already; nothing here may fail the request that stored it.
    try {
        TReceiptLayout layout = LayoutFor(printer, language, translate);
        std::string body = ReceiptBody(weighInId, databaseFile, layout);
        // A QR code is added only when TeamAddress is set and the weigh-in's team is found.
        // ReceiptTeam opens its own connection for this.
        if (printer.TeamAddress)
            if (auto team = ReceiptTeam(weighInId, databaseFile))
                layout.QrText = printer.TeamAddress(*team);
        // The text is composed on the calling thread and only the sending runs in the background.
        // Any exception from composing is logged here and not passed on.
        StartPrinting(printer, ReceiptText(competitionName, body, ReceiptTimeNow(), layout));
    } catch (const std::exception& error) {
        LogEvent(TEventLevel::Error, std::string("Receipt not printed: ") + error.what());
    }
}

void PrintReceipt(const std::string& competitionName, const std::string& weighInId,
                  const std::string& databaseFile, const std::string& language,
                  const TTranslateFn& translate, const TTeamAddressFn& teamAddress) {
    auto settings = Settings();
    TReceiptPrinter printer = ReceiptPrinterFromSettings(*settings);
    // teamAddress is used only when the settings ask for a receipt QR code. Otherwise it is
    // ignored.
    if (settings->RECEIPTQR) printer.TeamAddress = teamAddress;
    PrintReceipt(competitionName, weighInId, databaseFile, language, translate, printer);
}

void TestReceipt(const std::string& competitionName, const std::string& language,
                 const TTranslateFn& translate, const TReceiptPrinter& printer) {
    // Unlike PrintReceipt, this returns early when no printer is set. It has no try block, so an
    // exception from composing reaches the caller.
    if (printer.Name.empty() || printer.Name == NoPrinter) return;
    TReceiptLayout layout = LayoutFor(printer, language, translate);
    StartPrinting(printer,
                  ReceiptText(competitionName, TestReceiptBody(layout), ReceiptTimeNow(), layout));
}

void TestReceipt(const std::string& competitionName, const std::string& language,
                 const TTranslateFn& translate) {
    TestReceipt(competitionName, language, translate, ReceiptPrinterFromSettings(*Settings()));
}

} // namespace ws
