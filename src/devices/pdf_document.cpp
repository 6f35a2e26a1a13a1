/*
 * Draws a PDF through cairo into an in-memory string. The constructor creates a PDF stream surface
 * whose write callback appends each chunk of output to bytes_, and every drawing call goes through
 * the one cairo context. Text, Cell and TextHeight all use Layout, which builds a pango layout for
 * the font and box width, measures it, and draws it only when asked. Finish must come last: it
 * destroys the context and finishes the surface so cairo writes the rest of the output, then hands
 * the bytes out.
 */
#include "devices/pdf_document.h"

#include "devices/limits.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

namespace ws {
namespace {

// cairo calls this with each chunk of PDF output. The closure is the address of bytes_, given when
// the surface is created. It always reports success, so cairo never sees a failed write.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Left, and any value the switch does not name, falls through to PANGO_ALIGN_LEFT.
PangoAlignment PangoAlignOf(TPdfAlign align) {
    switch (align) {
    case TPdfAlign::Center:
        return PANGO_ALIGN_CENTER;
    case TPdfAlign::Right:
        return PANGO_ALIGN_RIGHT;
    case TPdfAlign::Left:
        break;
    }
    return PANGO_ALIGN_LEFT;
}

} // namespace

// Owns the surface and the context. The context is destroyed before its surface, and each only
// when set, so the context that Finish has already destroyed and nulled is not destroyed a second
// time.
struct TPdfDocument::TCairo {
    cairo_surface_t* Surface = nullptr;
    cairo_t* Context = nullptr;
    ~TCairo() {
        if (Context) cairo_destroy(Context);
        if (Surface) cairo_surface_destroy(Surface);
    }
};

TPdfDocument::TPdfDocument()
    : TPdfDocument(devices_limits::PdfPageWidth, devices_limits::PdfPageHeight) {}

TPdfDocument::TPdfDocument(double width, double height)
    : width_(width), height_(height), cairo_(std::make_unique<TCairo>()) {
    // bytes_ is declared before cairo_, so it already exists when the surface stores its address.
    // Copying is deleted, so that address stays inside this object.
    cairo_->Surface = cairo_pdf_surface_create_for_stream(AppendBytes, &bytes_, width, height);
    cairo_->Context = cairo_create(cairo_->Surface);
}

TPdfDocument::~TPdfDocument() = default;

double TPdfDocument::Layout(double x, double y, double width, std::string_view text,
                            const TPdfFont& font, TPdfAlign align, bool draw, bool oneLine) {
    cairo_t* cr = cairo_->Context;
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, font.Family.c_str());
    // Size is in device units, which are points on a PDF surface, scaled to pango units: Size 12
    // becomes 12 × 1024 = 12288.
    pango_font_description_set_absolute_size(description, font.Size * PANGO_SCALE);
    pango_font_description_set_weight(description,
                                      font.Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description,
                                     font.Italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout, description);
    // The box width is in pango units. WORD_CHAR breaks lines between words and falls back to
    // breaking between characters when a word is wider than the box.
    pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    // Only Cell asks for oneLine. Text that is too wide is then shortened at its end with an
    // ellipsis instead of wrapping.
    if (oneLine) pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    pango_layout_set_alignment(layout, PangoAlignOf(align));
    // Plain text: the names of teams and anglers are never read as markup.
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    // The height is measured whether or not anything is drawn, so TextHeight reports what Text
    // would take. It is divided back to points on return: 24576 units is 24 points.
    int heightUnits = 0;
    pango_layout_get_size(layout, nullptr, &heightUnits);
    if (draw) {
        // pango_cairo_show_layout puts the layout's top-left corner at the current point, so y is
        // the top of the text, not its baseline.
        cairo_move_to(cr, x, y);
        pango_cairo_show_layout(cr, layout);
    }
    pango_font_description_free(description);
    g_object_unref(layout);
    return static_cast<double>(heightUnits) / PANGO_SCALE;
}

double TPdfDocument::Text(double x, double y, double width, std::string_view text,
                          const TPdfFont& font, TPdfAlign align) {
    return Layout(x, y, width, text, font, align, true, false);
}

void TPdfDocument::Cell(double x, double y, double width, std::string_view text,
                        const TPdfFont& font, TPdfAlign align) {
    (void)Layout(x, y, width, text, font, align, true, true);
}

double TPdfDocument::TextHeight(double width, std::string_view text, const TPdfFont& font) {
    return Layout(0, 0, width, text, font, TPdfAlign::Left, false, false);
}

void TPdfDocument::Line(double x1, double y1, double x2, double y2, double lineWidth) {
    cairo_t* cr = cairo_->Context;
    cairo_set_line_width(cr, lineWidth);
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_stroke(cr);
}

void TPdfDocument::Frame(double x, double y, double width, double height, double lineWidth) {
    cairo_t* cr = cairo_->Context;
    cairo_set_line_width(cr, lineWidth);
    cairo_rectangle(cr, x, y, width, height);
    cairo_stroke(cr);
}

void TPdfDocument::Qr(double x, double y, double size, const TQrMatrix& matrix) {
    // An empty matrix draws nothing, and this check also keeps the division below from being by
    // zero.
    if (matrix.Size <= 0) return;
    cairo_t* cr = cairo_->Context;
    // Each module is size divided by the module count. For example, 50 points over a 25-module
    // symbol gives 2-point squares, all added to one path and filled once.
    const double module = size / matrix.Size;
    for (int row = 0; row < matrix.Size; ++row)
        for (int column = 0; column < matrix.Size; ++column)
            if (matrix.At(column, row))
                cairo_rectangle(cr, x + column * module, y + row * module, module, module);
    cairo_fill(cr);
}

void TPdfDocument::NextPage() {
    // Emits the current page. Later drawing goes on a fresh page of the same size.
    cairo_show_page(cairo_->Context);
}

TValueOr<std::string> TPdfDocument::Finish() {
    // The context's status is read before the context is destroyed. A drawing error there takes
    // precedence, and the surface's status is checked only when the context was fine.
    cairo_status_t status = cairo_status(cairo_->Context);
    cairo_destroy(cairo_->Context);
    cairo_->Context = nullptr;
    // Finishing the surface writes the remaining PDF output through AppendBytes, so bytes_ is
    // complete only after this call.
    cairo_surface_finish(cairo_->Surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(cairo_->Surface);
    if (status != CAIRO_STATUS_SUCCESS)
        return TResult::Failure(TErrorKind::Pdf,
                                std::string("The PDF document could not be written: ") +
                                    cairo_status_to_string(status));
    return std::move(bytes_);
}

} // namespace ws
