#pragma once
// A text folded to a few lines (a book's description): when it does not fit,
// collapsed it fills those lines with its start, "..." and the link "查看全部";
// expanded, all of it and the link "收起". Tapping the link switches between the two.

#include <QFont>
#include <QRectF>
#include <QString>
#include <QVector>
#include <QWidget>

#include <memory>
#include <optional>

class QTextLayout;

class ExpandableText : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDefaultMaxLines = 2;

  // Where a fold starts looking for its cut: from the end of the last line shown, 5
  // characters back and one more character boundary. Never below
  // 0, however short the lines are, and never inside a character.
  static int collapsedLength(const QString& text, int lastLineEnd);

  ExpandableText(QString text, int maxLines, QFont font, QWidget* parent = nullptr);

  const QString& text() const { return text_; }
  void setText(const QString& text);
  bool isExpanded() const { return expanded_; }
  void setExpanded(bool expanded);
  // Whether the text needs more than maxLines lines at the current width.
  bool overflows() const;
  // What is drawn at the current width, link included.
  QString shownText() const;
  // Where the link is drawn (empty when the text fits).
  QVector<QRectF> linkRects() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Shown {
    QString text;
    int linkStart = -1;  // none when the text fits
    std::shared_ptr<QTextLayout> layout;
    double height = 0;
  };
  // The lines of `text` at `width`, at most maxLines when `maxLines` > 0, the link from `linkStart` on.
  std::shared_ptr<QTextLayout> layOut(const QString& text, double width, int maxLines = 0, int linkStart = -1) const;
  Shown shownAt(double width) const;
  const Shown& shown() const;

  QString text_;
  int maxLines_;
  QFont font_;
  bool expanded_ = false;
  bool pressedOnLink_ = false;
  mutable std::optional<Shown> shown_;  // for the current width and state
};
