#pragma once
// A PDF document drawn page by page: text laid out with the system's fonts, lines, frames and
// QR symbols. The bytes stay in memory; Finish gives them. Coordinates are points from the top
// left corner of the page.
#include "devices/qr_code.h"
#include "support/result.h"

#include <memory>
#include <string>
#include <string_view>

namespace ws {

struct TPdfFont {
    double Size = 12;
    bool Bold = false;
    bool Italic = false;
    std::string Family = "DejaVu Sans";
};

enum class TPdfAlign { Left, Center, Right };

class TPdfDocument {
  public:
    // Pages of width x height points (A4 portrait by default).
    TPdfDocument();
    TPdfDocument(double width, double height);
    ~TPdfDocument();
    TPdfDocument(const TPdfDocument&) = delete;
    TPdfDocument& operator=(const TPdfDocument&) = delete;

    double Width() const { return width_; }
    double Height() const { return height_; }

    // Plain text (never markup) in a box width wide from (x, y), wrapped between words; the
    // height it took. A text too long for one word per line is cut with an ellipsis.
    double Text(double x, double y, double width, std::string_view text, const TPdfFont& font,
                TPdfAlign align = TPdfAlign::Left);
    // The height Text would take, drawing nothing.
    double TextHeight(double width, std::string_view text, const TPdfFont& font);
    void Line(double x1, double y1, double x2, double y2, double lineWidth = 1);
    void Frame(double x, double y, double width, double height, double lineWidth = 1);
    // The symbol's modules filling a square of side size at (x, y).
    void Qr(double x, double y, double size, const TQrMatrix& matrix);
    // Ends the page; what is drawn next goes on a new one.
    void NextPage();

    // Ends the document: its bytes, or why cairo could not write it. Nothing is drawn after.
    TValueOr<std::string> Finish();

  private:
    struct TCairo;
    double Layout(double x, double y, double width, std::string_view text, const TPdfFont& font,
                  TPdfAlign align, bool draw);

    double width_;
    double height_;
    std::string bytes_;
    std::unique_ptr<TCairo> cairo_;
};

} // namespace ws
