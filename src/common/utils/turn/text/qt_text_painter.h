#pragma once
// The client's text painter on QTextLayout. QTextLayout does not break at
// "\n", so the text is laid out paragraph by paragraph, each at its offset in
// the whole text; the lines stack as one layout.

#include "common/utils/turn/text/text_painter.h"

#include <QFont>
#include <QTextOption>

class QtTextPainter final : public TextPainter {
 public:
  QtTextPainter(const QString& text, const TextStyle& style, const StrutStyle& strut, double maxWidth);

  const std::vector<LineMetrics>& computeLineMetrics() const override { return lines_; }
  double width() const override { return width_; }
  double height() const override { return height_; }
  int getPositionForOffset(QPointF point) const override;

  // The options every reader layout uses; shared with anything that must
  // break lines exactly as the reader does.
  static QTextOption textOption();

 private:
  struct Paragraph {
    int begin;  // offsets into text_
    int end;
    int firstLine;  // index into lines_
  };

  QString text_;
  QFont font_;
  double width_;
  double height_ = 0;
  std::vector<LineMetrics> lines_;
  std::vector<Paragraph> paragraphs_;
};

class QtTextLayouter final : public TextLayouter {
 public:
  std::unique_ptr<TextPainter> layout(const QString& text, const TextStyle& style, const StrutStyle& strut,
                                      double maxWidth) const override;
};
