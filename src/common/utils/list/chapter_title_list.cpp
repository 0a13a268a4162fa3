/*
 * Paints the chapter rows directly, without a widget per row, and turns taps back into chapter
 * indices. ChapterTitleListRules holds the decisions that need no widget: row order, marks, prices
 * and jumps. Painting and hit testing both map rows through chapterAt with `shownOrder_`, so a tap
 * reaches the chapter that was drawn there. Signals from the book state repaint, lay out again or
 * reload the cover, while the controller's one signal goes through moveAfterChange to decide on a
 * scroll jump.
 */
#include "common/utils/list/chapter_title_list.h"

#include "common/services/book_info_state.h"
#include "common/utils/list/chapter_title_list_controllor.h"
#include "common/utils/tools/tips.h"
#include "common/values/app_theme.h"
#include "common/widgets/elided_label.h"
#include "common/widgets/material_icon.h"
#include "common/widgets/network_picture.h"
#include "platform/scroll_controller.h"
#include "platform/scroll_view.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdlib>

namespace {
const QColor kMarkColor(Qt::red);
const QColor kBorder(0x33, 0x33, 0x33);
const QColor kTileColor(0xEE, 0xEE, 0xEE);
constexpr double kRowMargin = 4;
constexpr double kTapSlop = 10;
}  // namespace

// In order 0 this is |0 - row|, the row itself. In order 1 with 10 chapters, row 0 gives |9 - 0| =
// 9 and row 9 gives 0. The same formula also turns a chapter back into its row.
int ChapterTitleListRules::chapterAt(int row, int count, int order) { return std::abs(order * (count - 1) - row); }

ChapterTitleListRules::Mark ChapterTitleListRules::mark(const ChapterInfo& chapter) {
  // The order of the tests matters: a downloaded chapter reads as cached whatever its lock status,
  // and a status that is neither none nor bought ends at the lock.
  if (chapter.downloaded.value_or(false)) return Mark::cached;
  if (chapter.lockIconStatus == ChapterLock::none) return Mark::none;
  if (chapter.lockIconStatus == ChapterLock::bought) return Mark::owned;
  return Mark::lock;
}

std::optional<ChapterTitleListRules::PriceLine> ChapterTitleListRules::priceLine(const ChapterInfo& chapter) {
  // A missing value counts as 0 and so shows as free. Values other than 0, 1 and 2 give no price
  // line, and paintRow then centres the title.
  const qint64 ifFree = chapter.ifFree.value_or(0);
  if (ifFree == 0) return PriceLine{QStringLiteral("免费"), QString()};
  if (ifFree == 1)
    return PriceLine{QStringLiteral("vip免费"), QStringLiteral("普通价格: ") + Tips::toUnit(chapter.price)};
  if (ifFree == 2) {
    return PriceLine{QStringLiteral("vip价格:") + Tips::toUnit(chapter.vipPrice),
                     QStringLiteral("普通价格:") + Tips::toUnit(chapter.price)};
  }
  return std::nullopt;
}

QString ChapterTitleListRules::title(int index, const ChapterInfo& chapter) {
  return QString::number(index + 1) + QStringLiteral("  ") + chapter.chapterName.value_or(QString());
}

std::optional<double> ChapterTitleListRules::moveAfterChange(int order, int& shownOrder, double offset, bool attached,
                                                             double maxScrollExtent) {
  // A change of order goes to the top rather than to the current chapter. The new order is
  // recorded even while detached, so that rows are drawn in it and the next call does not take it
  // for a change again.
  if (order != shownOrder) {
    shownOrder = order;
    if (attached) return 0.0;
    return std::nullopt;
  }
  if (!attached || offset > maxScrollExtent) return std::nullopt;
  // Reversed, the target is measured from the far end. With 30 rows of 80 in a view of 400 the
  // extent is 2000; chapter 2 has offset 160, so the jump goes to 1840, and its row 27 at 2160
  // fills the last 80 of the view. An offset beyond the extent was turned away above and leaves
  // the list where it is.
  return order == 0 ? offset : maxScrollExtent - offset;
}

ChapterTitleList::ChapterTitleList(OnTap onTap, std::shared_ptr<BookInfoState> book,
                                   ChapterTitleListControllor* controllor, platform::ScrollController* scrollController,
                                   QWidget* parent)
    : Scrollable(Qt::Vertical, parent),
      onTap_(std::move(onTap)),
      book_(book ? std::move(book) : std::make_shared<BookInfoState>()),
      controllor_(controllor),
      scrollController_(scrollController) {
  // A purchase or a download elsewhere shows at once, also while the sheet is open.
  connect(book_.get(), &BookInfoState::chapterChanged, this, qOverload<>(&QWidget::update));
  connect(book_.get(), &BookInfoState::bookChanged, this, &ChapterTitleList::relayout);
  connect(book_.get(), &BookInfoState::bookChanged, this, &ChapterTitleList::takeCover);
  takeCover();
  setPhysics(Physics::clamping);
  if (scrollController) scrollController->attach(this);
  if (controllor) {
    // Taken before any signal arrives, so that the first jumpTo on a reversed controller is not
    // mistaken for a change of order.
    shownOrder_ = controllor->order();
    connect(controllor, &ChapterTitleListControllor::changed, this, &ChapterTitleList::onControllorChanged);
  }
  connect(this, &Scrollable::scrolled, this, qOverload<>(&QWidget::update));
}

const QList<ChapterInfo>& ChapterTitleList::list() const { return book_->book().chapterInfos; }

void ChapterTitleList::takeCover() {
  const QString address = book_->book().bookCover.value_or(QString());
  // bookChanged also fires for other fields; a web cover whose address is unchanged is kept
  // instead of being fetched again.
  if (cover_ && cover_->url() == address) return;
  cover_.reset();
  localCover_ = QImage();
  if (address.startsWith(QLatin1String("http"))) {
    cover_ = std::make_unique<NetworkPicture>(this, address, [this](bool) { update(); });
    cover_->fit(QSizeF(kTile, kTile));
  } else if (!address.isEmpty()) {
    QImageReader reader(address);
    // The file is decoded at a reduced size, twice the tile's 58, so that the shorter side comes
    // to 116 and the picture still covers the tile on dense screens.
    reader.setScaledSize(reader.size().scaled(kTile * 2, kTile * 2, Qt::KeepAspectRatioByExpanding));
    localCover_ = reader.read();
  }
  update();
}

QImage ChapterTitleList::cover() const { return cover_ ? cover_->image() : localCover_; }

ChapterTitleList::~ChapterTitleList() {
  // Detaches only while the controller still points here; another list may have attached to it
  // since.
  if (scrollController_ && scrollController_->position() == this) scrollController_->detach();
}

void ChapterTitleList::onControllorChanged() {
  update();
  if (!controllor_) return;
  // The layout comes before maxScrollExtent is read, since the jump is worked out from the scroll
  // range.
  relayout();
  const bool attached = scrollController_ && scrollController_->position() == this;
  if (const std::optional<double> target = ChapterTitleListRules::moveAfterChange(
          controllor_->order(), shownOrder_, controllor_->offset(), attached, maxScrollExtent())) {
    jumpTo(*target);
  }
}

void ChapterTitleList::layoutContent() {
  // The range is what does not fit: 30 rows in a view of 400 give 2400 - 400 = 2000.
  setScrollRange(list().size() * kItemExtent - viewportExtent());
  update();
}

int ChapterTitleList::chapterAtPoint(QPointF point) const {
  // Scrolled by 200, a point at y 50 lies at 250 in the content, which is row 3. The floor sends a
  // point just above the content to row -1, where a plain cast would round it to row 0.
  const int row = static_cast<int>(std::floor((point.y() + pixels()) / kItemExtent));
  if (row < 0 || row >= list().size()) return -1;
  return ChapterTitleListRules::chapterAt(row, static_cast<int>(list().size()), shownOrder_);
}

void ChapterTitleList::mousePressEvent(QMouseEvent* event) {
  pressedAt_ = event->position();
  // Kept so that the release can tell whether the list scrolled in between.
  pressedPixels_ = pixels();
  event->accept();
}

void ChapterTitleList::mouseReleaseEvent(QMouseEvent* event) {
  // The exchange ends the press whatever follows, so one press gives at most one tap.
  const std::optional<QPointF> down = std::exchange(pressedAt_, std::nullopt);
  if (!down || event->button() != Qt::LeftButton) return;
  const QPointF moved = event->position() - *down;
  // A tap may wander up to 10 in either direction, but any scrolling at all cancels it, even if
  // the pointer ends where it began.
  if (std::abs(moved.x()) > kTapSlop || std::abs(moved.y()) > kTapSlop || pixels() != pressedPixels_) return;
  const int chapter = chapterAtPoint(event->position());
  if (chapter >= 0 && onTap_) onTap_(chapter);
}

void ChapterTitleList::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const int count = static_cast<int>(list().size());
  // Painting starts at the row cut by the top edge: scrolled by 200, that is row 2 with its top at
  // -40. The lower bound of 0 covers a negative scroll position.
  const int first = std::max(0, static_cast<int>(pixels() / kItemExtent));
  for (int row = first; row < count; ++row) {
    const double top = row * kItemExtent - pixels();
    if (top > height()) break;
    paintRow(painter, QRectF(0, top, width(), kItemExtent), ChapterTitleListRules::chapterAt(row, count, shownOrder_));
  }
}

void ChapterTitleList::paintRow(QPainter& painter, const QRectF& box, int index) const {
  const ChapterInfo& chapter = list()[index];
  const QRectF row = box.adjusted(kRowMargin * 2, kRowMargin, -kRowMargin * 2, -kRowMargin);
  painter.setPen(QPen(kBorder, 0.5));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(row, 8, 8);

  const QRectF tile(row.left() + 8, row.center().y() - kTile / 2.0, kTile, kTile);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kTileColor);
  painter.drawRoundedRect(tile, 6, 6);
  if (const QImage picture = cover(); !picture.isNull()) {
    // The cover fills the tile, cut to its rounded shape.
    painter.save();
    // The clip lasts until the restore below; without that, the mark, the texts and the pin would
    // be cut to the tile as well.
    QPainterPath shape;
    shape.addRoundedRect(tile, 6, 6);
    painter.setClipPath(shape);
    // Scales until both sides cover the tile and centres the result: a picture of 300 by 400 is
    // drawn about 58 by 77, and the clip takes off the excess above and below.
    const QSizeF drawn = QSizeF(picture.size()).scaled(tile.size(), Qt::KeepAspectRatioByExpanding);
    painter.drawImage(QRectF(tile.center() - QPointF(drawn.width(), drawn.height()) / 2, drawn), picture);
    if (ChapterTitleListRules::mark(chapter) != ChapterTitleListRules::Mark::none) {
      painter.fillRect(QRectF(tile.left(), tile.bottom() - kMarkStrip, tile.width(), kMarkStrip),
                       QColor(255, 255, 255, 0xCC));  // the mark stays legible on the picture
    }
    painter.restore();
  }
  const QRectF strip(tile.left(), tile.bottom() - kMarkStrip, tile.width(), kMarkStrip);
  const ChapterTitleListRules::Mark mark = ChapterTitleListRules::mark(chapter);
  QFont small = font();
  small.setPixelSize(9);
  painter.setFont(small);
  painter.setPen(kMarkColor);
  if (mark == ChapterTitleListRules::Mark::cached) painter.drawText(strip, Qt::AlignCenter, QStringLiteral("已缓存"));
  if (mark == ChapterTitleListRules::Mark::owned) painter.drawText(strip, Qt::AlignCenter, QStringLiteral("拥有"));
  if (mark == ChapterTitleListRules::Mark::lock)
    MaterialIcon::paint(painter, strip, QStringLiteral("lock"), kBorder, 20);

  const bool current = controllor_ && controllor_->chapterIndex() == index;
  const double textLeft = tile.right() + 10;
  // The current row gives up 40 on the right instead of 10, because the pin takes the space from
  // 36 to 12 before the edge.
  const double textRight = row.right() - (current ? 40 : 10);
  const std::optional<ChapterTitleListRules::PriceLine> price = ChapterTitleListRules::priceLine(chapter);
  QFont titleFont = font();
  titleFont.setPixelSize(14);
  painter.setFont(titleFont);
  painter.setPen(Qt::black);
  // With a price line the title sits in the upper half of the row; alone, its box of 22 is centred
  // by going up 11.
  const QRectF titleBox(textLeft, price ? row.center().y() - 22 : row.center().y() - 11, textRight - textLeft, 22);
  painter.drawText(
      titleBox, Qt::AlignLeft | Qt::AlignVCenter,
      elidedLine(ChapterTitleListRules::title(index, chapter), QFontMetricsF(titleFont), titleBox.width()));
  if (price) {
    QFont priceFont = font();
    priceFont.setPixelSize(10);
    painter.setFont(priceFont);
    painter.setPen(QColor(0x66, 0x66, 0x66));
    const QRectF priceBox(textLeft, row.center().y() + 2, textRight - textLeft, 18);
    // Both texts share one box and are aligned to opposite ends; neither is elided.
    painter.drawText(priceBox, Qt::AlignLeft | Qt::AlignVCenter, price->left);
    painter.drawText(priceBox, Qt::AlignRight | Qt::AlignVCenter, price->right);
  }
  if (current) {
    MaterialIcon::paint(painter, QRectF(row.right() - 36, row.center().y() - 12, 24, 24), QStringLiteral("location_on"),
                        AppTheme::light().primary);
  }
}
