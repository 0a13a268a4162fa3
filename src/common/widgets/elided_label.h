#pragma once
// Server text in a box that the layout sizes: cut with "…" where it does not fit,
// never asking for more room, so that a long name shortens instead of pushing its
// row, its page or the window wider. text() stays whole.
//
// elidedLine() is the one way the client shortens a line of text it paints itself
// (cards, rows, bars); ElidedLabel is the label that does the same, on one line or
// wrapped into a few lines whose last one is cut.

#include <QFontMetrics>
#include <QLabel>

// `text` on one line (its line breaks read as spaces), cut with "…" to `width`.
QString elidedLine(const QString& text, const QFontMetrics& metrics, int width);
QString elidedLine(const QString& text, const QFontMetricsF& metrics, qreal width);

class ElidedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

  // Wraps into at most this many lines, the last cut with "…" (1: one line).
  void setMaxLines(int lines);
  int maxLines() const { return maxLines_; }
  // The lines as painted at the current width.
  QStringList shownLines() const;
  // The text as painted at the current width, its lines joined.
  QString shownText() const { return shownLines().join(QString()); }

  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return maxLines_ > 1; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect textBox(const QRect& contents) const;
  QStringList linesFor(int width) const;

  int maxLines_ = 1;
};
