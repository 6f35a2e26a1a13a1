#pragma once
// What a PDF document says, read back as a reader's program reads it (pdftotext, pdfinfo).
#include <string>
#include <vector>

namespace ws::testkit {

struct TPdfReading {
    bool Read = false; // both programs read the document
    std::string Text;  // the text of every page, in reading order (pages end with a form feed)
    int Pages = 0;
};

TPdfReading ReadPdf(const std::string& bytes);

// One page drawn in grey levels (0 black, 255 white) as a viewer draws it (pdftoppm), at dpi
// pixels an inch: a point of the page is dpi / 72 pixels. Empty when it cannot be drawn.
struct TPdfPageImage {
    int Width = 0;
    int Height = 0;
    std::vector<unsigned char> Grey; // row by row
    unsigned char At(int x, int y) const {
        return Grey[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) +
                    static_cast<std::size_t>(x)];
    }
};
TPdfPageImage RenderPdfPage(const std::string& bytes, int page, int dpi);

} // namespace ws::testkit
