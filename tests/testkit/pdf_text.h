#pragma once
// What a PDF document says, read back as a reader's program reads it (pdftotext, pdfinfo).
#include <string>

namespace ws::testkit {

struct TPdfReading {
    bool Read = false; // both programs read the document
    std::string Text;  // the text of every page, in reading order (pages end with a form feed)
    int Pages = 0;
};

TPdfReading ReadPdf(const std::string& bytes);

} // namespace ws::testkit
