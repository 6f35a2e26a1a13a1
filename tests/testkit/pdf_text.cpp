/*
 * Writes the PDF into a fresh temporary directory and reads it back with command-line programs.
 * pdftotext supplies the text and pdfinfo the page count, while pdftoppm draws one greyscale page
 * that ReadPgm parses from its PGM header and pixel block.
 */
#include "testkit/pdf_text.h"

#include "testkit/raw_client.h"
#include "testkit/temp_dir.h"

#include <sstream>

namespace ws::testkit {
namespace {

// A binary PGM ("P5"), the form pdftoppm writes with -gray.
TPdfPageImage ReadPgm(const std::string& bytes) {
    TPdfPageImage image;
    std::istringstream in(bytes);
    std::string magic;
    int maxValue = 0;
    in >> magic >> image.Width >> image.Height >> maxValue;
    in.get(); // the one blank before the pixels
    const auto size =
        static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height);
    // Any other header, such as a maxval of 65535 with two bytes a pixel, gives the empty image.
    if (magic != "P5" || maxValue != 255 || image.Width <= 0 || image.Height <= 0) return {};
    image.Grey.resize(size);
    in.read(reinterpret_cast<char*>(image.Grey.data()), static_cast<std::streamsize>(size));
    // A short pixel block leaves the stream failed, so a truncated file also gives the empty
    // image.
    return in ? image : TPdfPageImage{};
}

} // namespace

TPdfReading ReadPdf(const std::string& bytes) {
    TempDir dir;
    dir.Write("document.pdf", bytes);
    const std::string file = dir.File("document.pdf");
    TPdfReading reading;
    int textStatus = -1, infoStatus = -1;
    reading.Text = RunCommand("pdftotext -layout '" + file + "' - 2>/dev/null", textStatus);
    std::istringstream info(RunCommand("pdfinfo '" + file + "' 2>/dev/null", infoStatus));
    for (std::string line; std::getline(info, line);)
        if (line.rfind("Pages:", 0) == 0) reading.Pages = std::stoi(line.substr(6));
    reading.Read = textStatus == 0 && infoStatus == 0;
    return reading;
}

TPdfPageImage RenderPdfPage(const std::string& bytes, int page, int dpi) {
    TempDir dir;
    dir.Write("document.pdf", bytes);
    const std::string pages = " -f " + std::to_string(page) + " -l " + std::to_string(page);
    int status = -1;
    RunCommand("pdftoppm -gray -r " + std::to_string(dpi) + pages + " -singlefile '" +
                   dir.File("document.pdf") + "' '" + dir.File("page") + "' 2>/dev/null",
               status);
    // With -singlefile, pdftoppm writes to the given root plus .pgm, which is why page.pgm is
    // read.
    return status == 0 ? ReadPgm(dir.Read("page.pgm")) : TPdfPageImage{};
}

} // namespace ws::testkit
