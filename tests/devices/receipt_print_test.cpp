/*
 * Sends real print jobs into a self-contained CUPS queue and compares the bytes that arrive with
 * streams written out independently of the code under test. The suite starts THermeticCups once.
 * Each test then clears what was received, writes a message of the day into a fresh defaults
 * directory, and points a 40-column, one-copy, unsigned TReceiptPrinter at the test queue. Jobs
 * run on TPrintReceipt's background thread, so tests wait for it to go idle and for enough bytes
 * to arrive before comparing. TearDown insists the thread is idle so that no job spills into the
 * next test. The weigh-in tests rebuild head, body and footer by hand and take only the printing
 * time from what arrived.
 */
#include "devices/print_receipt_thread.h"
#include "devices/raw_printer.h"
#include "devices/receipt.h"
#include "hermetic_cups.h"
#include "receipt_competition.h"
#include "testkit/event_capture.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

namespace ws {
namespace {

using namespace std::chrono_literals;
using testkit::TestPrinter;

const std::string Init = "\x1B\x40";
const std::string Centre = std::string("\x1B\x61\x01", 3);
const std::string Left = std::string("\x1B\x61\x00", 3);
const std::string Header = Init + Centre + "\x1B\x21\x17" + "\x1B\x2D\x01";
const std::string Cut = std::string("\x1D\x56\x42\x00", 4);
const std::string Divider(40, '-');
const std::string Motd = "Tight lines!\n";
const std::string MotdBlock = Centre + Motd + "\r\n";

// A 40-column row written out independently of the code under test.
std::string Row(const std::string& label, const std::string& value) {
    // The label and value together must fit in 40 characters, since the blank count is 40 minus
    // both lengths. For example, "Team" and "Sharks" give 4 + 30 blanks + 6.
    return label + std::string(40 - label.size() - value.size(), ' ') + value + "\r\n";
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // Searching again from one past each hit counts overlapping occurrences as well.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The printing time as the receipt shows it.
std::string PrintedAt(const std::string& received) {
    auto at = received.find(Left + "Printed:");
    // The time follows the Left bytes and "Printed:" padded so that a 19-character time ends at
    // column 40, which is 8 + 13 = 21 characters past the label's start. The result is empty until
    // that row has arrived.
    return at == std::string::npos ? "" : received.substr(at + Left.size() + 21, 19);
}

class ReceiptPrintTest : public ::testing::Test {
  protected:
    // One CUPS instance serves every test in the suite. A start failure is stored here and
    // reported by each test's SetUp instead of stopping the suite.
    static void SetUpTestSuite() {
        Cups = std::make_unique<testkit::THermeticCups>();
        Started = Cups->Start(StartError);
    }
    static void TearDownTestSuite() {
        // Pending background jobs must finish before the CUPS server is torn down.
        TPrintReceipt::WaitUntilIdle(30s);
        Cups.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(Started) << StartError;
        Cups->ClearReceived();
        // Every job gets this message appended, centred, before the cut, so every expected stream
        // ends with MotdBlock and Cut.
        Defaults.Write("motd.txt", Motd);
        Printer.Name = TestPrinter;
        Printer.Width = 40;
        Printer.Copies = 1;
        Printer.Signature = false;
        Printer.DefaultsDirectory = Defaults.Path().string();
    }
    void TearDown() override { EXPECT_TRUE(TPrintReceipt::WaitUntilIdle(30s)); }

    static std::unique_ptr<testkit::THermeticCups> Cups;
    static bool Started;
    static std::string StartError;
    testkit::TempDir Defaults;
    TReceiptPrinter Printer;
};

std::unique_ptr<testkit::THermeticCups> ReceiptPrintTest::Cups;
bool ReceiptPrintTest::Started = false;
std::string ReceiptPrintTest::StartError;

TEST_F(ReceiptPrintTest, RawJobArrivesByteExact) {
    TResult printed = PrintRaw(TestPrinter, "Line one\r\nLine two", Printer.DefaultsDirectory);
    ASSERT_TRUE(printed.Ok) << printed.Message;
    // Raw text gets Init in front and a CR LF after its last line, then the message block and the
    // cut.
    std::string expected = Init + "Line one\r\nLine two\r\n" + MotdBlock + Cut;
    ASSERT_TRUE(Cups->AwaitReceived(expected.size()));
    EXPECT_EQ(Cups->Received(), expected);
}

TEST_F(ReceiptPrintTest, TwoCopiesArriveOneAfterTheOther) {
    // Each copy is a separate job with the same bytes, so the stream is the job twice over.
    TPrintReceipt::Start(TestPrinter, "Copy", 2, Printer.DefaultsDirectory);
    std::string job = Init + "Copy\r\n" + MotdBlock + Cut;
    ASSERT_TRUE(Cups->AwaitReceived(2 * job.size()));
    EXPECT_EQ(Cups->Received(), job + job);
}

TEST_F(ReceiptPrintTest, NoPrinterSetPrintsNothing) {
    // Both the thread and TestReceipt are given NoPrinter. Neither may send anything, and the
    // marker job afterwards shows nothing came before it.
    TPrintReceipt::Start(NoPrinter, "stray", 1, Printer.DefaultsDirectory);
    Printer.Name = NoPrinter;
    TestReceipt("Cup", "ENGLISH_ZA", UntranslatedPhrase, Printer);
    ASSERT_TRUE(TPrintReceipt::WaitUntilIdle(30s));
    // Jobs print in order: a stray job would arrive before the marker.
    ASSERT_TRUE(PrintRaw(TestPrinter, "marker", Printer.DefaultsDirectory).Ok);
    std::string marker = Init + "marker\r\n" + MotdBlock + Cut;
    ASSERT_TRUE(Cups->AwaitReceived(marker.size()));
    EXPECT_EQ(Cups->Received(), marker);
}

TEST_F(ReceiptPrintTest, MissingPrinterFailsQuietly) {
    testkit::TEventCapture events;
    // For an unknown queue, PrintRaw fails with the queue's name in its message. The threaded path
    // has no result to return, so it reports the same name as an event.
    TResult printed = PrintRaw("NOSUCHPRN", "text", Printer.DefaultsDirectory);
    EXPECT_FALSE(printed.Ok);
    EXPECT_NE(printed.Message.find("NOSUCHPRN"), std::string::npos) << printed.Message;

    TPrintReceipt::Start("NOSUCHPRN", "text", 2, Printer.DefaultsDirectory);
    ASSERT_TRUE(TPrintReceipt::WaitUntilIdle(30s));
    EXPECT_TRUE(events.Contains("NOSUCHPRN")) << events.All();
}

TEST_F(ReceiptPrintTest, PrinterListHasTheQueue) {
    auto printers = ListPrinters();
    EXPECT_NE(std::find(printers.begin(), printers.end(), TestPrinter), printers.end());
}

class WeighInReceiptTest : public ReceiptPrintTest {
  protected:
    // Everything between the printing time and the footer, for weigh-in 1.
    static std::string FirstWeighInBody() {
        // These rows mirror the body test's expectations, except that the totals row here ends
        // with CR LF because the full receipt ends every line.
        return Row("CompID", testkit::TestGuid) + Row("Sequence", "1") + Row("Team", "Sharks") +
               Row("Weighed_at", "2026-12-13 10:15:00") + Row("Species", "BASS") +
               Row("Specie_Points", "1.5") + Row("Fish", "3") + Row("Dead", "1") +
               Row("Short", "0") + Row("Len", "0") + Row("Weight", "12.345") +
               Row("Bag_Penalty", "0") + Row("Tour_Penalty", "-1.5") + Row("Points", "25.5") +
               Row("Discard", "NO") + Centre + "****** Totals ******\r\n" +
               "Fish Dead Short Late Other Weight Points\r\n" +
               "   5    1     0    0  -1.5 13.845   28.5\r\n";
    }
    static std::string Head(const std::string& printedAt) {
        // Row always pads to 40 columns, so Head("") is as long as the real head and can size a
        // wait before the printing time is known.
        return Init + Header + "Bass Classic\r\n" + Init + "\r\n" + Left +
               Row("Printed:", printedAt) + Divider + "\r\n";
    }
    static std::string Footer() {
        return Divider + "\r\n" + Centre + "=== www.tallyfin.net ===\r\n" + Centre +
               "Tallyfin - Weigh Station Software\r\n" + "Check Receipt before leaving\r\n";
    }
    testkit::TReceiptCompetition Competition;
};

TEST_F(WeighInReceiptTest, KnownWeighInWithSignatureArrivesAsTheExpectedStream) {
    Printer.Signature = true;
    PrintReceipt("Bass Classic", "1", Competition.File(), "ENGLISH_ZA", UntranslatedPhrase,
                 Printer);
    ASSERT_TRUE(TPrintReceipt::WaitUntilIdle(30s));
    // The signing room comes after the check line and before the message of the day: three empty
    // lines, a divider and the request.
    std::string signature = "\r\n\r\n\r\n" + Divider + "\r\n" + "Please sign above the line\r\n";
    // Wait until the head and the start of the body have arrived, so that PrintedAt can read the
    // time before the full expected stream is built.
    ASSERT_TRUE(Cups->AwaitReceived(Head("").size() + 19 + FirstWeighInBody().size()));
    std::string printedAt = PrintedAt(Cups->Received());
    std::string expected =
        Head(printedAt) + FirstWeighInBody() + Footer() + signature + MotdBlock + Cut;
    ASSERT_TRUE(Cups->AwaitReceived(expected.size()));
    EXPECT_EQ(Cups->Received(), expected);
}

TEST_F(WeighInReceiptTest, WithoutSignatureTwoCopiesEndWithTheCheckLineAndMotd) {
    Printer.Copies = 2;
    PrintReceipt("Bass Classic", "1", Competition.File(), "ENGLISH_ZA", UntranslatedPhrase,
                 Printer);
    ASSERT_TRUE(Cups->AwaitReceived(Head("").size() + 19));
    std::string printedAt = PrintedAt(Cups->Received());
    // Without a signature, each copy ends at the check line, followed by the message block and the
    // cut.
    std::string job = Head(printedAt) + FirstWeighInBody() + Footer() + MotdBlock + Cut;
    ASSERT_TRUE(Cups->AwaitReceived(2 * job.size()));
    EXPECT_EQ(Cups->Received(), job + job);
}

// The printer's QR commands for a text, written out from its manual: model 2, module size 6,
// level M, store (length low byte first, counting "1P0"), print.
std::string QrCommands(const std::string& text) {
    // The stored length counts the three bytes of "1P0" as well as the text. A 31-character text
    // gives 34, sent as low byte 34 and high byte 0.
    const std::size_t length = text.size() + 3;
    return std::string("\x1d(k\x04\x00"
                       "1A2\x00",
                       9) +
           std::string("\x1d(k\x03\x00"
                       "1C\x06",
                       8) +
           std::string("\x1d(k\x03\x00"
                       "1E1",
                       8) +
           "\x1d(k" + static_cast<char>(length & 0xff) + static_cast<char>(length >> 8) + "1P0" +
           text +
           std::string("\x1d(k\x03\x00"
                       "1Q0",
                       8);
}

TEST_F(WeighInReceiptTest, TheTeamsPageAddressFollowsTheBodyAsAQrCode) {
    // PrintReceipt calls TeamAddress with the weigh-in's team id, which is 1 for the Sharks'
    // weigh-in 1.
    Printer.TeamAddress = [](long long team) {
        return "http://10.0.0.5:1080/teampage?" + std::to_string(team);
    };
    PrintReceipt("Bass Classic", "1", Competition.File(), "ENGLISH_ZA", UntranslatedPhrase,
                 Printer);
    ASSERT_TRUE(Cups->AwaitReceived(Head("").size() + 19));
    std::string printedAt = PrintedAt(Cups->Received());
    // The code is printed centred between the body and the footer. Alignment then returns to left,
    // followed by one empty line.
    std::string expected = Head(printedAt) + FirstWeighInBody() + Centre +
                           QrCommands("http://10.0.0.5:1080/teampage?1") + Left + "\r\n" +
                           Footer() + MotdBlock + Cut;
    ASSERT_TRUE(Cups->AwaitReceived(expected.size()));
    EXPECT_EQ(Cups->Received(), expected);
}

// The setting decides: off (the default) prints no code whatever address there is.
TEST_F(WeighInReceiptTest, OnlyTheSettingPutsTheCodeOnTheReceipt) {
    auto address = [](long long team) { return "team " + std::to_string(team); };
    // Here the address function goes straight to PrintReceipt, and the queue and QR switch come
    // from published settings. With the switch off, not even the QR command prefix may appear,
    // while the Eels' Team row shows the receipt itself still printed.
    for (bool on : {false, true}) {
        Cups->ClearReceived();
        TSettings settings;
        settings.PRINTER = TestPrinter;
        settings.RECEIPTQR = on;
        PublishSettings(settings);
        PrintReceipt("Bass Classic", "2", Competition.File(), "ENGLISH_ZA", UntranslatedPhrase,
                     address);
        ASSERT_TRUE(TPrintReceipt::WaitUntilIdle(30s));
        // An idle thread is not enough: the stream is complete only once it ends with the cut.
        ASSERT_TRUE(testkit::WaitFor([&] { return Cups->Received().ends_with(Cut); }));
        std::string received = Cups->Received();
        EXPECT_EQ(received.find(QrCommands("team 2")) != std::string::npos, on);
        EXPECT_EQ(received.find("\x1d(k") != std::string::npos, on) << "no other code";
        EXPECT_NE(received.find(Row("Team", "Eels")), std::string::npos) << on;
    }
    // Restore the default settings so that later tests do not inherit the QR switch.
    PublishSettings(TSettings{});
}

TEST_F(WeighInReceiptTest, TestReceiptHasTenSampleLines) {
    TestReceipt("This is a test Competition", "ENGLISH_ZA", UntranslatedPhrase, Printer);
    ASSERT_TRUE(TPrintReceipt::WaitUntilIdle(30s));
    ASSERT_TRUE(Cups->AwaitReceived(Head("").size()));
    ASSERT_TRUE(testkit::WaitFor([&] { return Cups->Received().ends_with(Cut); }));
    std::string received = Cups->Received();
    EXPECT_TRUE(received.starts_with(Init + Header + "This is a test Competition\r\n"));
    // UntranslatedPhrase leaves the sample label as "Name", so the ten rows can be counted
    // exactly.
    EXPECT_EQ(Count(received, Row("Name", "Value")), 10u);
}

} // namespace
} // namespace ws
