/*
 * Draws a shelf entry as a card and turns mouse input into actions on its book. A press starts a
 * timer and the release decides: a short one opens the reader or the chapter list, a long one
 * toggles the menu. Cover, name, type tag and import veil are painted by the tile itself, while
 * the add button and the menu are child widgets, which Qt draws above that painting. The tile
 * keeps its own copy of the entry, so a changed entry needs a new tile.
 */
#include "pages/local/local_page_item.h"

#include "common/services/collection_service.h"
#include "common/services/details_service.h"
#include "common/utils/tools/detached.h"
#include "common/widgets/elided_label.h"
#include "common/widgets/material_icon.h"
#include "data/entities/book_type.h"
#include "pages/download/local_chapter_view.h"
#include "pages/local/import_ctrl.h"
#include "platform/services.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr double kLocalTileRadius = 6;

// The long-press menu's full veil, over the cover, the name and "添加章节" alike.
class LocalMenuVeil final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  // Black at 102 of 255, which is 40 percent. Mouse events are not handled here, so QWidget passes
  // them on to the tile and a long press on the veil closes the menu.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 102));
    // The tile's own rounded corners.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kLocalTileRadius, kLocalTileRadius);
  }
};

}  // namespace

LocalPageItem::LocalPageItem(LocalbookVO vo, std::optional<ImportPageConfig> config, LocalbookController* controller,
                             QWidget* parent)
    : QWidget(parent), vo_(std::move(vo)), config_(std::move(config)), controller_(controller) {
  setObjectName(vo_.book.bookId.value_or(QString()));
  const QString cover = vo_.book.bookCover.value_or(QString());
  // An image that fails to load leaves cover_ null, and paintEvent() then draws the type icon as
  // for a book with no cover.
  if (!cover.isEmpty()) cover_.load(cover);
  addButton_ = new QPushButton(MaterialIcon::icon(QStringLiteral("add"), QColor(0x5C78FF), 16),
                               QStringLiteral("添加章节"), this);
  addButton_->setStyleSheet(
      QStringLiteral("QPushButton{border:1px solid #5C78FF;border-radius:4px;color:#5C78FF;"
                     "font-size:12px;padding:2px 6px;background:white;}"));
  connect(addButton_, &QPushButton::clicked, this, [this] {
    if (controller_) detached(controller_->importChapter(vo_.book, config_), QStringLiteral("add chapters"));
  });
  // Made after the name's button, so that its veil lies over all of the tile.
  menu_ = new LocalMenuVeil(this);
  auto* column = new QVBoxLayout(menu_);
  column->setAlignment(Qt::AlignCenter);
  const QString buttonStyle = QStringLiteral(
      "QPushButton{background:white;border-radius:10px;font-size:14px;min-width:100px;max-width:100px;"
      "min-height:40px;max-height:40px;}");
  auto* remove = new QPushButton(QStringLiteral("删除"), menu_);
  remove->setStyleSheet(buttonStyle);
  connect(remove, &QPushButton::clicked, this, [this] {
    if (controller_)
      detached(controller_->deleteLoalBook(vo_.book.bookId.value_or(QString())), QStringLiteral("delete book"));
  });
  shelfButton_ = new QPushButton(QStringLiteral("加入书架"), menu_);
  shelfButton_->setStyleSheet(buttonStyle);
  connect(shelfButton_, &QPushButton::clicked, this, [this] {
    // The lambda captures nothing and takes the tile as a parameter, because parameters are kept
    // in the coroutine's frame while captures would go with the lambda at the end of the click.
    auto toggling = [](QPointer<LocalPageItem> item) -> QCoro::Task<> {
      const bool changed =
          co_await item->controller_->collection(item->vo_.book.bookId.value_or(QString()), item->collected_);
      // The tile may be deleted during the wait, as a rebuild of the grid replaces the tiles, so
      // the pointer is tested before a member is used. A false result leaves the label as it was.
      if (!item || !changed) co_return;
      item->collected_ = !item->collected_;
      item->shelfButton_->setText(item->collected_ ? QStringLiteral("移出书架") : QStringLiteral("加入书架"));
    };
    if (controller_) detached(toggling(QPointer<LocalPageItem>(this)), QStringLiteral("shelf"));
  });
  column->addWidget(remove, 0, Qt::AlignCenter);
  column->addSpacing(12);
  column->addWidget(shelfButton_, 0, Qt::AlignCenter);
  menu_->hide();
}

QString LocalPageItem::typeTag(const QString& bookType) {
  const std::optional<BookType> type = bookTypeOf(bookType);
  return type ? label(*type) : QString();
}

double LocalPageItem::maskHeight(std::optional<double> fraction) { return std::clamp(fraction.value_or(0), 0.0, 1.0); }

void LocalPageItem::toggleMenu() {
  auto* shelf = platform::Services::tryFind<CollectionService>();
  // Asked anew at each toggle, since the shelf may have changed elsewhere; with no service the
  // book counts as not collected.
  collected_ = shelf && shelf->ifContains(vo_.book.bookId.value_or(QString()));
  shelfButton_->setText(collected_ ? QStringLiteral("移出书架") : QStringLiteral("加入书架"));
  menuShown_ = !menuShown_;
  menu_->setVisible(menuShown_);
  update();
}

void LocalPageItem::tap() {
  if (menuShown_) return;
  const QString bookId = vo_.book.bookId.value_or(QString());
  // chapter is set only when the book has exactly one, so such a book opens in the reader at once.
  // A book with none or several, or one still importing, goes to the chapter list.
  if (vo_.chapter && vo_.finished) {
    auto opening = [](QString bookId, QString chapterId) -> QCoro::Task<> {
      auto* details = platform::Services::tryFind<DetailsService>();
      if (!details) co_return;
      const std::optional<BookDetailResponse> book = co_await details->getBookPriorityCache(bookId);
      if (book) details->jumpToReading(*book, ReadingJump{.chapterId = chapterId});
    };
    detached(opening(bookId, vo_.chapter->chapterId.value_or(QString())), QStringLiteral("open book"));
    return;
  }
  LocalChapterView::open(this, bookId, vo_.book.bookName.value_or(QString()), ImportCtrl::getInstance().stream(),
                         [](const QList<LocalChapterViewModde>& chosen) {
                           for (const auto& record : chosen)
                             detached(
                                 ImportCtrl::getInstance().deleteChapter(record.chatper.bookId.value_or(QString()),
                                                                         record.chatper.chapterId.value_or(QString())),
                                 QStringLiteral("delete chapter"));
                         });
}

void LocalPageItem::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressed_.start();
}

void LocalPageItem::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_.isValid()) return;
  const bool longPress = pressed_.elapsed() >= kLongPressMs;
  // Cleared before acting, so that one press gives at most one action, also when the pointer has
  // left the tile by the release.
  pressed_.invalidate();
  if (!rect().contains(event->position().toPoint())) return;
  if (longPress) {
    toggleMenu();
  } else {
    tap();
  }
}

void LocalPageItem::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeMenu();
}

void LocalPageItem::placeMenu() {
  menu_->setGeometry(rect());
  const QSize hint = addButton_->sizeHint();
  addButton_->setGeometry((width() - hint.width()) / 2, height() - hint.height() - 8, hint.width(), hint.height());
}

void LocalPageItem::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath card;
  card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kLocalTileRadius, kLocalTileRadius);
  painter.setClipPath(card);
  painter.fillRect(rect(), QColor(0xF2F2F2));
  const int nameHeight = 20;
  // The 16 is the 8 pixels below the button plus as much above it. In a tile 200 high with a
  // button 28 high this gives 44, leaving 200 - 20 - 44 = 136 for the cover.
  const int buttonArea = addButton_->sizeHint().height() + 16;
  const QRect coverBox(0, 0, width(), height() - nameHeight - buttonArea);
  if (!cover_.isNull()) {
    // Scaled until it covers the box, then cropped evenly about the centre: a 300 by 400 image for
    // a 150 by 136 box becomes 150 by 200, and 32 rows are cut at the top and at the bottom.
    const QImage scaled = cover_.scaled(coverBox.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    painter.drawImage(coverBox, scaled,
                      QRect((scaled.width() - coverBox.width()) / 2, (scaled.height() - coverBox.height()) / 2,
                            coverBox.width(), coverBox.height()));
  } else {
    const QString icon =
        bookTypeOf(vo_.book.bookType) == BookType::novel ? QStringLiteral("text_snippet") : QStringLiteral("image");
    MaterialIcon::paint(painter, coverBox, icon, QColor(0x9E9E9E), 50);
  }
  QFont font = painter.font();
  font.setPixelSize(12);
  font.setWeight(QFont::Medium);
  painter.setFont(font);
  painter.setPen(QColor(0x333333));
  const QRect nameBox(6, coverBox.bottom() + 2, width() - 12, nameHeight);
  painter.drawText(nameBox, Qt::AlignCenter,
                   elidedLine(vo_.book.bookName.value_or(QString()), painter.fontMetrics(), nameBox.width()));
  if (vo_.book.bookType) {
    const QString tag = typeTag(*vo_.book.bookType);
    if (!tag.isEmpty()) {
      QFont small = font;
      small.setPixelSize(10);
      painter.setFont(small);
      const int w = painter.fontMetrics().horizontalAdvance(tag) + 10;
      const QRect tagBox(width() - w, 0, w, 18);
      painter.fillRect(tagBox, QColor(0x5C78FF));
      painter.setPen(Qt::white);
      painter.drawText(tagBox, Qt::AlignCenter, tag);
    }
  }
  // importMask stays empty until the page hears of progress, so an unfinished book shows no veil
  // before that.
  if (!vo_.finished && vo_.importMask) {
    const double share = maskHeight(vo_.importMask);
    // The veil stands on the bottom edge and sinks as the import goes on: a mask of 0.75 on a
    // height of 200 gives 150 rows from y 50.
    const int h = int(height() * share);
    painter.fillRect(QRect(0, height() - h, width(), h), QColor(0, 0, 0, 102));
  }
}
