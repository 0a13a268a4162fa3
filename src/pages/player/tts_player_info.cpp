/*
 * Shows the text being spoken and leads from the player to the reader at that place. Reports from
 * the index stream set the offset and the text; the label is cut again on each report and each
 * resize. A tap hands the last offset to a reader directly below this route, or reloads the book
 * and pushes a new reader.
 */
#include "pages/player/tts_player_info.h"

#include "common/routers/app_pages.h"
#include "common/services/details_service.h"
#include "common/utils/player/extend_audio_handler.h"
#include "common/utils/tools/detached.h"
#include "common/widgets/elided_label.h"
#include "common/widgets/material_icon.h"
#include "pages/player/player_style.h"
#include "platform/navigator.h"
#include "platform/widget_watch.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

TTsPlayerInfo::TTsPlayerInfo(BaseAudioHandler* handler, DetailsService& details, MediaItem item, QWidget* parent)
    : QWidget(parent), details_(details), item_(std::move(item)) {
  setFixedHeight(player_style::kInfoHeight);
  setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 0, 6, 0);
  text_ = new QLabel(this);
  text_->setTextFormat(Qt::PlainText);
  QFont font = text_->font();
  font.setPixelSize(player_style::kInfoFontSize);
  text_->setFont(font);
  text_->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(player_style::infoText())));
  // Ignored keeps the text's own width out of the layout, so a long report can't widen the bar and
  // the cut text doesn't change the space it was cut for.
  text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // The text is cut only where the label ends, whenever it is laid out.
  platform::WidgetWatch::onResize(text_, this, [this] { elide(); });
  auto* icon = new QLabel(this);
  icon->setPixmap(MaterialIcon::icon(QStringLiteral("menu_book"), player_style::infoText(), 20).pixmap(20, 20));
  icon->setAlignment(Qt::AlignCenter);
  row->addWidget(text_, 8);
  row->addWidget(icon, 2);
  if (!handler) return;
  // The pointers go in as parameters, not captures: parameters are copied into the coroutine's
  // frame, while captures would die with the temporary lambda at the first suspension.
  detached(
      [](QPointer<TTsPlayerInfo> self, QPointer<BaseAudioHandler> handler) -> QCoro::Task<> {
        QPointer<IndexChangedStream> stream = co_await ExtendAudioHandler::indexChangedStream(*handler);
        // The bar may be deleted during the wait, as happens when the chapter changes.
        if (!self || !stream) co_return;
        stream->listen(self, [self = self.data()](const IndexChanged& changed) {
          self->pastQuantity_ = changed.offset();
          self->spoken_ = shownText(changed);
          self->elide();
        });
      }(QPointer<TTsPlayerInfo>(this), QPointer<BaseAudioHandler>(handler)),
      QStringLiteral("follow-along stream"));
}

// Starts kInfoBack characters early: offset 20 gives 15, offset 3 gives 0. The clamp turns an
// offset past the end into an empty text, and line breaks become spaces to suit the single line.
QString TTsPlayerInfo::shownText(const IndexChanged& changed) {
  const int from = changed.pastQuantity > player_style::kInfoBack ? changed.pastQuantity - player_style::kInfoBack : 0;
  QString piece = changed.data.mid(std::clamp(from, 0, static_cast<int>(changed.data.size())));
  piece.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return piece.trimmed();
}

void TTsPlayerInfo::elide() {
  // The cut is made from the whole spoken_, not from the label's text, so a label that grows wider
  // can show more again.
  text_->setText(elidedLine(spoken_, text_->fontMetrics(), text_->contentsRect().width()));
  text_->setToolTip(spoken_);
}

void TTsPlayerInfo::open() {
  platform::Navigator* navigator = platform::Navigator::of(this);
  if (!navigator) navigator = platform::Navigator::root();
  if (!navigator) return;
  const platform::Route* mine = navigator->routeOf(this);
  const platform::Route* below = mine ? navigator->previousOf(mine) : nullptr;
  // Only the route directly below counts. Popping with the offset returns to that reader instead
  // of stacking a second one on it.
  if (below && below->name() == AppRoutes::readBook) {
    navigator->pop(
        QVariantMap{{QStringLiteral("pastQuantity"), pastQuantity_}, {QStringLiteral("ifFollowAlong"), true}});
    return;
  }
  // The item and offset are copied, since this bar may be gone before the book arrives. The
  // service goes in by reference and has to outlive the request.
  detached(
      [](DetailsService& details, QPointer<platform::Navigator> navigator, MediaItem item,
         int pastQuantity) -> QCoro::Task<> {
        std::optional<BookDetailResponse> book = co_await details.refreshBook(item.bookId());
        // A reload that finds no book opens no reader.
        if (!book || !navigator) co_return;
        navigator->pushNamed(AppRoutes::readBook, {{QStringLiteral("book"), QVariant::fromValue(*book)},
                                                   {QStringLiteral("chapterId"), item.id},
                                                   {QStringLiteral("pastQuantity"), pastQuantity},
                                                   {QStringLiteral("ifFollowAlong"), true}});
      }(details_, QPointer<platform::Navigator>(navigator), item_, pastQuantity_),
      QStringLiteral("open the reader"));
}

void TTsPlayerInfo::mouseReleaseEvent(QMouseEvent* event) {
  // A release outside the bar does nothing, so a press can be called off by sliding away.
  if (rect().contains(event->position().toPoint())) open();
}

void TTsPlayerInfo::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(player_style::infoBar());
  p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
}
