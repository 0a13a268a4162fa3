/*
 * Folds a text to a number of lines and draws it with a link that switches between folded and
 * full. One layout result, holding the text with its link, the link's offset and the height,
 * serves painting, hit testing and the height reported to the parent layout. It is built on first
 * use for the current width and dropped when the text, the state or the size changes. A click on
 * the link flips the state, which drops the result and asks for a new geometry and a repaint.
 */
#include "common/widgets/expandable_text.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/values/app_theme.h"

namespace {

const QString kEllipsis = QStringLiteral("...");
const QString kExpandLink = QStringLiteral("查看全部");
const QString kCollapseLink = QStringLiteral("收起");

// QTextLayout breaks lines at U+2028, not at "\n"; both are one code unit, so offsets stay.
QString forLayout(QString text) {
  text.replace(QLatin1Char('\n'), QChar::LineSeparator);
  return text;
}

}  // namespace

int ExpandableText::collapsedLength(const QString& text, int lastLineEnd) {
  // For plain text whose last line ends at 60, this gives 55 and the boundary before it, 54. A
  // line end of 5 or less gives 0.
  int back = std::min<int>(lastLineEnd, text.size()) - 5;
  if (back <= 0) return 0;
  if (text.at(back).isLowSurrogate()) --back;  // five code units back may land inside a pair
  QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
  characters.setPosition(back);
  return std::max<qsizetype>(0, characters.toPreviousBoundary());
}

ExpandableText::ExpandableText(QString text, int maxLines, QFont font, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), maxLines_(std::max(1, maxLines)), font_(std::move(font)) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

std::shared_ptr<QTextLayout> ExpandableText::layOut(const QString& text, double width, int maxLines,
                                                    int linkStart) const {
  auto layout = std::make_shared<QTextLayout>(forLayout(text), font_);
  if (linkStart >= 0) {
    // Formats go in before the lines: setting them later throws the lines away.
    QTextLayout::FormatRange link;
    link.start = linkStart;
    link.length = static_cast<int>(text.size()) - linkStart;
    link.format.setForeground(AppTheme::light().primary);
    layout->setFormats({link});
  }
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout->setTextOption(option);
  layout->setCacheEnabled(true);
  double y = 0;
  layout->beginLayout();
  while (maxLines <= 0 || layout->lineCount() < maxLines) {
    QTextLine line = layout->createLine();
    if (!line.isValid()) break;
    // A widget without a width yet still gets lines, one pixel wide at the least.
    line.setLineWidth(std::max(1.0, width));
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  layout->endLayout();
  return layout;
}

ExpandableText::Shown ExpandableText::shownAt(double width) const {
  Shown s;
  const auto folded = layOut(text_, width, maxLines_);
  const int lastStart = folded->lineCount() > 0 ? folded->lineAt(folded->lineCount() - 1).textStart() : 0;
  // The offset where the allowed lines stop. With 100 characters and two lines ending at 60, 40
  // are left over and the text does not fit.
  const int laidOut = folded->lineCount() > 0 ? lastStart + folded->lineAt(folded->lineCount() - 1).textLength() : 0;
  const bool fits = laidOut >= text_.size();
  if (fits) {
    s.text = text_;
  } else if (expanded_) {
    s.text = text_ + kCollapseLink;
    s.linkStart = text_.size();
  } else {
    // Folded, the text fills the lines it is given: it is cut 5 characters before the
    // end of the last one, and further back until "..." and the link fit after it.
    int cut = collapsedLength(text_, laidOut);
    // Measured without a line limit, so that the count shows when the ellipsis and link spill onto
    // a further line. The string must be put together just as the one shown below.
    const auto folds = [&](int length) {
      return layOut(text_.left(length) + kEllipsis + kExpandLink, width)->lineCount() <= maxLines_;
    };
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text_);
    // Steps back one whole character at a time. At 0 the loop ends even if the link alone needs
    // more lines than allowed.
    while (cut > 0 && !folds(cut)) {
      characters.setPosition(cut);
      cut = int(std::max<qsizetype>(0, characters.toPreviousBoundary()));
    }
    s.text = text_.left(cut) + kEllipsis;
    // The link starts after the ellipsis: a cut at 54 puts it at 57.
    s.linkStart = s.text.size();
    s.text += kExpandLink;
  }
  // A text that fits reuses the layout already made; otherwise the limit is lifted, as the string
  // is already cut or meant to be shown whole.
  s.layout = fits ? folded : layOut(s.text, width, 0, s.linkStart);
  for (int i = 0; i < s.layout->lineCount(); ++i) s.height = s.layout->lineAt(i).rect().bottom();
  return s;
}

// Whatever changes the text, the state or the width must reset the cached result, or painting and
// clicks would use old lines. The reference is good only until that reset.
const ExpandableText::Shown& ExpandableText::shown() const {
  if (!shown_) shown_ = shownAt(width());
  return *shown_;
}

void ExpandableText::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  shown_.reset();
  updateGeometry();
  update();
}

bool ExpandableText::overflows() const { return shown().linkStart >= 0; }

QString ExpandableText::shownText() const { return shown().text; }

void ExpandableText::setExpanded(bool expanded) {
  if (expanded == expanded_) return;
  expanded_ = expanded;
  shown_.reset();
  updateGeometry();
  update();
}

QVector<QRectF> ExpandableText::linkRects() const {
  const Shown& s = shown();
  QVector<QRectF> rects;
  if (s.linkStart < 0) return rects;
  for (int i = 0; i < s.layout->lineCount(); ++i) {
    const QTextLine line = s.layout->lineAt(i);
    const int from = std::max<int>(s.linkStart, line.textStart());
    const int to = line.textStart() + line.textLength();
    // A wrapped link gives one rectangle for each line it touches; lines that end before it are
    // skipped.
    if (from >= to) continue;
    // In right-to-left text the end can lie left of the start, hence the ordering of the two
    // below.
    const double x0 = line.cursorToX(from), x1 = line.cursorToX(to);
    rects.append(QRectF(QPointF(std::min(x0, x1), line.y()), QPointF(std::max(x0, x1), line.y() + line.height())));
  }
  return rects;
}

int ExpandableText::heightForWidth(int width) const {
  if (width == this->width() && shown_) return static_cast<int>(std::ceil(shown_->height));
  // A layout may ask about widths the widget does not have, so these results stay out of the
  // cache. Rounding up keeps the last line from being clipped.
  return static_cast<int>(std::ceil(shownAt(width).height));
}

QSize ExpandableText::sizeHint() const {
  const int w = width() > 0 ? width() : 375;
  return {w, heightForWidth(w)};
}

QSize ExpandableText::minimumSizeHint() const { return {0, heightForWidth(std::max(1, width()))}; }

void ExpandableText::resizeEvent(QResizeEvent*) { shown_.reset(); }

void ExpandableText::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(Qt::black);
  shown().layout->draw(&p, QPointF(0, 0));
}

void ExpandableText::mousePressEvent(QMouseEvent* event) {
  const auto rects = linkRects();
  pressedOnLink_ =
      std::any_of(rects.begin(), rects.end(), [&](const QRectF& r) { return r.contains(event->position()); });
  // A press beside the link is left ignored, so Qt offers it to the parent widget.
  event->setAccepted(pressedOnLink_);
}

void ExpandableText::mouseReleaseEvent(QMouseEvent* event) {
  const bool wasOnLink = std::exchange(pressedOnLink_, false);
  const auto rects = linkRects();
  const bool onLink =
      std::any_of(rects.begin(), rects.end(), [&](const QRectF& r) { return r.contains(event->position()); });
  // Both press and release must land on the link, though not on the same line of it; dragging off
  // cancels.
  if (wasOnLink && onLink) setExpanded(!expanded_);
}
