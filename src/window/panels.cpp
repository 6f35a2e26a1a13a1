/*
 * Gives the main window's panels and link label their behaviour. TPanel draws its caption centred
 * on a raised, filled background and turns left-button releases and double clicks into Clicked and
 * DoubleClicked. THoverLabel turns red under a pointing cursor and signals Clicked on a left
 * release.
 */
#include "window/panels.h"

#include <QMouseEvent>

namespace ws {

TPanel::TPanel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
    setAlignment(Qt::AlignCenter);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    // Without a filled background the Window colour given by SetColours would not be painted.
    setAutoFillBackground(true);
}

void TPanel::SetColours(const QColor& background, const QColor& text) {
    QPalette colours = palette();
    colours.setColor(QPalette::Window, background);
    colours.setColor(QPalette::WindowText, text);
    setPalette(colours);
}

void TPanel::mouseReleaseEvent(QMouseEvent* event) {
    // Only a release inside the panel counts, so pressing and dragging off cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Clicked();
    QLabel::mouseReleaseEvent(event);
}

void TPanel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit DoubleClicked();
    QLabel::mouseDoubleClickEvent(event);
}

void THoverLabel::enterEvent(QEnterEvent* event) {
    setCursor(Qt::PointingHandCursor);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Qt::red);
    setPalette(colours);
    QLabel::enterEvent(event);
}

void THoverLabel::leaveEvent(QEvent* event) {
    unsetCursor();
    // A fresh palette drops the red text set on entry.
    setPalette(QPalette());
    QLabel::leaveEvent(event);
}

void THoverLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit Clicked();
    QLabel::mouseReleaseEvent(event);
}

} // namespace ws
