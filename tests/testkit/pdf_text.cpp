#include "testkit/pdf_text.h"

#include "testkit/raw_client.h"
#include "testkit/temp_dir.h"

#include <sstream>

namespace ws::testkit {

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

} // namespace ws::testkit
