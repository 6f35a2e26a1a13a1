/*
 * Checks how weights are read from scale lines and the helpers around the serial link. It covers
 * ScaleLineWeight per format, ExtractWeightText, TLineSplitter rebuilding lines from arbitrary
 * chunks, ListSerialPorts filtering a device directory, and TSerialPort refusing paths that are
 * not terminals. The case table fixes the output rules: three decimals after rounding, thousands
 * grouped with commas, no sign on a rounded zero, and 0.000 for anything that is not a finite
 * number.
 */
#include "devices/line_splitter.h"
#include "devices/scale_format.h"
#include "devices/serial_port.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ws {
namespace {

struct TScaleLineCase {
    const char* name;
    const char* format;
    std::string line;
    // A blank line yields no reading at all, which is different from a line that reads as 0.000.
    std::optional<std::string> weight; // nothing: the line is skipped
};

// For A12E the number is the text between the first WN and the next kg, or the rest of the line
// when there is no kg. For GBK_GFK it is the text between Net and kg. A line without its marker,
// or an unknown format, reads 0.000.
const TScaleLineCase ScaleLineCases[] = {
    {"A12E status and blanks", "A12E", "ST,GS,WN   12.345kg\r", "12.345"},
    {"A12E negative tare", "A12E", "US,GS,WN  -0.005kg", "-0.005"},
    {"A12E thousands grouped", "A12E", "ST,GS,WN 1234.5kg", "1,234.500"},
    {"A12E millions grouped", "A12E", "WN1234567.8kg", "1,234,567.800"},
    {"A12E rounded to grams", "A12E", "WN 12.3456kg", "12.346"},
    {"A12E plus sign", "A12E", "WN+0012.340kg", "12.340"},
    {"A12E zero", "A12E", "WN 0kg", "0.000"},
    {"A12E no sign on a rounded zero", "A12E", "WN -0.0004kg", "0.000"},
    {"A12E without kg takes the rest", "A12E", "ST,GS,WN   12.345", "12.345"},
    {"A12E first marker counts", "A12E", "WN 1kg WN 2kg", "1.000"},
    {"A12E text after kg ignored", "A12E", "WN 3.5kg ST 9kg", "3.500"},
    {"A12E control characters removed", "A12E", "\x02WN 5.0\x01kg\x03", "5.000"},
    {"A12E no marker reads zero", "A12E", "ST,GS,   12.345kg", "0.000"},
    {"A12E not a number reads zero", "A12E", "WN abc kg", "0.000"},
    {"A12E number with junk reads zero", "A12E", "WN 12.3x kg", "0.000"},
    {"A12E infinity is not a weight", "A12E", "WN inf kg", "0.000"},
    {"GBK_GFK net with more text", "GBK_GFK", "Net 0.500 kg more text", "0.500"},
    {"GBK_GFK negative", "GBK_GFK", "Net -2.5 kg", "-2.500"},
    {"GBK_GFK grouped", "GBK_GFK", "Net 10000 kg", "10,000.000"},
    {"GBK_GFK gross line reads zero", "GBK_GFK", "Gross 1.000 kg", "0.000"},
    {"GBK_GFK marker is case sensitive", "GBK_GFK", "NET 1.000 kg", "0.000"},
    {"unknown format reads zero", "XYZ", "WN 1.000kg", "0.000"},
    {"empty line skipped", "A12E", "", std::nullopt},
    {"carriage return only skipped", "A12E", "\r", std::nullopt},
    {"blanks only skipped", "A12E", "   \t", std::nullopt},
};

TEST(ScaleFormat, LinesGiveFormattedWeights) {
    for (const auto& c : ScaleLineCases) {
        EXPECT_EQ(ScaleLineWeight(c.line, c.format), c.weight) << c.name;
    }
}

TEST(ScaleFormat, WeightTextIsTheTrimmedTextBetweenMarkerAndKg) {
    EXPECT_EQ(ExtractWeightText("ST,GS,WN   12.345 kg", ScaleFormatA12E), "12.345");
    EXPECT_EQ(ExtractWeightText("Net  0.500 kg", ScaleFormatGbkGfk), "0.500");
    EXPECT_EQ(ExtractWeightText("ST,GS,12.345kg", ScaleFormatA12E), "");
    // Format names match case-sensitively, so "a12e" finds no weight text.
    EXPECT_EQ(ExtractWeightText("WN 1kg", "a12e"), "");
}

TEST(LineSplitter, ReassemblesLinesFromPieces) {
    TLineSplitter lines(64);
    lines.Append("WN 1.0");
    EXPECT_EQ(lines.TakeLine(), std::nullopt);
    lines.Append("00kg\r\nWN 2");
    // Lines end at LF. A CR before the LF stays in the line, and the fragment "WN 2" waits for
    // more input.
    EXPECT_EQ(lines.TakeLine(), "WN 1.000kg\r");
    EXPECT_EQ(lines.TakeLine(), std::nullopt);
    lines.Append(".5kg\n\n");
    EXPECT_EQ(lines.TakeLine(), "WN 2.5kg");
    // Two LFs in a row give an empty line, and TakeLine returns it rather than skipping it.
    EXPECT_EQ(lines.TakeLine(), "");
    EXPECT_EQ(lines.TakeLine(), std::nullopt);
}

TEST(LineSplitter, DropsAnUnfinishedLineLongerThanTheLimit) {
    TLineSplitter lines(8);
    lines.Append("WN 1kg\n");
    // These 20 characters have no line end and exceed the limit of 8, so they are discarded
    // instead of being glued to the next line.
    lines.Append(std::string(20, 'x'));
    EXPECT_EQ(lines.TakeLine(), "WN 1kg");
    lines.Append("WN 2kg\n");
    EXPECT_EQ(lines.TakeLine(), "WN 2kg") << "the noise before it is gone";
    EXPECT_EQ(lines.TakeLine(), std::nullopt);
}

TEST(SerialPortList, ListsOnlySerialDevicesInNaturalOrder) {
    testkit::TempDir dev;
    // Only ttyS, ttyUSB and ttyACM names followed by digits alone are listed. Names without a
    // number or with letters after the digits are left out, as are tty1 and console. Numbers sort
    // by value, so ttyS2 comes before ttyS10.
    for (const char* name :
         {"ttyS10", "ttyS2", "ttyUSB0", "ttyACM1", "tty1", "ttyS", "ttySx", "ttyUSB1a", "console"})
        dev.Write(name, "");
    std::string d = dev.Path().string() + "/";
    std::vector<std::string> expected = {d + "ttyACM1", d + "ttyS2", d + "ttyS10", d + "ttyUSB0"};
    EXPECT_EQ(ListSerialPorts(dev.Path().string()), expected);
}

TEST(SerialPort, RefusesAPathThatIsNoTerminal) {
    testkit::TempDir dir;
    dir.Write("plain", "WN 1kg\n");
    TSerialPort port;
    TResult missing = port.Open(dir.File("absent"));
    EXPECT_FALSE(missing.Ok);
    EXPECT_NE(missing.Message.find("absent"), std::string::npos) << missing.Message;
    // A regular file exists but is not a terminal, so Open fails and the port remains closed.
    EXPECT_FALSE(port.Open(dir.File("plain")).Ok);
    EXPECT_FALSE(port.IsOpen());
}

} // namespace
} // namespace ws
