/*
 * Builds one page in layers: the ground fill, the two captions, and above them the child widget
 * that draws the text inside the body padding. The static helpers take what they need as
 * arguments, so ground and captions can be painted without an FxItem. The colour is asked of the
 * settings at each paint, so a repaint is enough to show a new one.
 */
#include "pages/text/fx_item.h"

#include "common/utils/list/text_cache_item.h"
#include "common/utils/turn/setting/setting_notifier_widget.h"
#include "common/values/styles.h"
#include "common/widgets/elided_label.h"
#include "pages/text/body_decoration.h"
#include "pages/text/content_text_widget.h"
#include "pages/text/read_book_controller.h"

#include <QPainter>

FxItem::FxItem(TextReaderContext context, TurnController* turnController, Paragraphs* page, int pageNumber,
               int pageCount, TextCacheItem* cacheItem, QWidget* parent)
    : QWidget(parent),
      context_(context),
      pageNumber_(pageNumber),
      pageCount_(pageCount),
      chapterName_(cacheItem ? cacheItem->chapterName : QString()),
      text_(new ContentTextWidget(page, turnController, context.decoration, context.bridge, context.host, this)) {
  // It fills itself: nothing below it needs painting first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(context.decoration->size.toSize());
  // The name caption depends on this value, so a change of it has to repaint the page.
  if (context.controller) context.controller->titleBars.bind(this, [this](int) { update(); });
}

QString FxItem::captionName(const TextReaderContext& context, const QString& name) {
  return context.controller && context.controller->titleBars.value() > 0 ? QString() : name;
}

QColor FxItem::background() const { return context_.settings ? context_.settings->color() : QColor(Qt::white); }

QString FxItem::pageText() const { return QString::number(pageNumber_) + u'/' + QString::number(pageCount_); }

QString FxItem::chapterName() const { return chapterName_; }

// The padding comes off the full rect: 400 by 800 with 20 at each side, 40 above and 30 below
// leaves 360 by 730 at (20, 40).
void FxItem::resizeEvent(QResizeEvent*) {
  const QMarginsF& p = context_.decoration->padding;
  text_->setGeometry(QRectF(rect()).marginsRemoved(p).toRect());
}

void FxItem::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintGround(painter, rect(), background());
  paintCaptions(painter, width(), pageText(), captionName(context_, chapterName_));
}

// White goes under a translucent colour because the widget promises Qt an opaque paint; without
// it, old pixels could show through.
void FxItem::paintGround(QPainter& painter, const QRect& box, const QColor& color) {
  if (color.alpha() < 255) painter.fillRect(box, Qt::white);
  painter.fillRect(box, color);
}

void FxItem::paintCaptions(QPainter& painter, int width, const QString& right, const QString& name) {
  painter.setRenderHint(QPainter::TextAntialiasing);
  QFont font = painter.font();
  font.setPixelSize(12);
  font.setWeight(QFont::Medium);
  painter.setFont(font);
  painter.setPen(QColor(0x33, 0x33, 0x33));
  // Taken after size and weight are set, so that the widths match the font drawn.
  const QFontMetricsF metrics(font);
  // As high as a line of the name with its Chinese: the descent below it stays whole.
  const int height = TextMetrics::lineHeight(font);
  // The right caption may use the row less both margins, 360 of a width of 400; the name is held
  // to kNameWidth.
  painter.drawText(QRectF(kCaptionSide, kCaptionTop, width - 2 * kCaptionSide, height), Qt::AlignRight | Qt::AlignTop,
                   right);
  painter.drawText(QRectF(kCaptionSide, kCaptionTop, kNameWidth, height), Qt::AlignLeft | Qt::AlignTop,
                   elidedLine(name, metrics, kNameWidth));
}
