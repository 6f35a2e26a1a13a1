#pragma once
// Small widgets of the main window: a coloured panel that reports clicks and double clicks, and
// a label that lights up under the mouse.
#include <QColor>
#include <QLabel>

namespace ws {

class TPanel : public QLabel {
    Q_OBJECT
  public:
    explicit TPanel(const QString& caption, QWidget* parent = nullptr);
    void SetColours(const QColor& background, const QColor& text = Qt::black);

  signals:
    void Clicked();
    void DoubleClicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
};

class THoverLabel : public QLabel {
    Q_OBJECT
  public:
    using QLabel::QLabel;

  signals:
    void Clicked();

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace ws
