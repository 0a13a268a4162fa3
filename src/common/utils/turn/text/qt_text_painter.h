#pragma once
// The client's text painter on QTextLayout. QTextLayout does not break at
// "\n", so the text is laid out paragraph by paragraph, each at its offset in
// the whole text; the lines stack as one layout. A long text is laid out in
// two runs of whole paragraphs at once, the second on a helper thread.

#include "common/utils/turn/text/text_painter.h"

#include <QFont>
#include <QTextOption>

class QtTextPainter final : public TextPainter {
 public:
  // Texts of this many units or more are laid out in two parts.
  static constexpr qsizetype kPartedFrom = 20000;

  // `parts`: 1 lays the text out in one run, 2 in two where it has a line feed
  // past its middle, 0 chooses by the text's length.
  QtTextPainter(const QString& text, const TextStyle& style, const StrutStyle& strut, double maxWidth,
                int parts = 0);

  const std::vector<LineMetrics>& computeLineMetrics() const override { return lines_; }
  double width() const override { return width_; }
  double height() const override { return height_; }
  int getPositionForOffset(QPointF point) const override;
  // The runs of paragraphs the text was laid out in, 1 or 2.
  int parts() const { return parts_; }

  // The options every reader layout uses; shared with anything that must
  // break lines exactly as the reader does.
  static QTextOption textOption();

 private:
  struct Paragraph {
    int begin;  // offsets into text_
    int end;
    int firstLine;  // index into lines_
  };

  // Lays out the paragraphs of text_[from, to), a run of whole ones, with
  // font; the lines' baselines are left to the caller, which stacks them.
  void layOut(qsizetype from, qsizetype to, const QFont& font, const TextStyle& style, const StrutStyle& strut,
              std::vector<LineMetrics>& lines, std::vector<Paragraph>& paragraphs) const;

  QString text_;
  QFont font_;
  double width_;
  double height_ = 0;
  int parts_ = 1;
  std::vector<LineMetrics> lines_;
  std::vector<Paragraph> paragraphs_;
};

class QtTextLayouter final : public TextLayouter {
 public:
  // As QtTextPainter's `parts`.
  explicit QtTextLayouter(int parts = 0) : parts_(parts) {}

  std::unique_ptr<TextPainter> layout(const QString& text, const TextStyle& style, const StrutStyle& strut,
                                      double maxWidth) const override;

 private:
  int parts_;
};
