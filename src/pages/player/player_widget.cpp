/*
 * Lays out the player and keeps it in step with the handler's current media item. Each item report
 * runs through show(), which builds the cover and controls on the first item and afterwards
 * changes only what differs from shown_, the item shown last. The chapter list opens as a sheet
 * over the body, and a choice there goes to the manager, not straight to these views.
 */
#include "pages/player/player_widget.h"

#include "common/extension/sliding_sheet.h"
#include "common/services/details_service.h"
#include "common/utils/list/chapter_title_list_controllor.h"
#include "common/utils/player/player_manager.h"
#include "common/utils/tools/detached.h"
#include "common/widgets/back_app_bar.h"
#include "common/widgets/elided_label.h"
#include "common/widgets/material_icon.h"
#include "data/entities/book_type.h"
#include "pages/player/chapter_sheet.h"
#include "pages/player/player_ctrl.h"
#include "pages/player/player_style.h"
#include "pages/player/player_views.h"
#include "pages/player/tts_player_info.h"
#include "platform/navigator.h"
#include "platform/page_layers.h"
#include "platform/screen_adaptation.h"
#include "platform/scroll_controller.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {
constexpr int kBarHeight = BackAppBar::kHeight;
}

PlayerWidget::PlayerWidget(PlayerManager& manager, DetailsService& details, QWidget* parent)
    : QWidget(parent), manager_(manager), details_(details), handler_(manager.audioHandler()) {
  setAutoFillBackground(true);
  listController_ = new ChapterTitleListControllor(this);
  sheetController_ = new SlidingSheetController(this);

  bar_ = new BackAppBar(manager.playlist().value(QStringLiteral("bookName")).toString(), this);
  title_ = bar_->titleLabel();
  list_ = new QToolButton(bar_);
  MaterialIcon::applyTo(list_, QStringLiteral("list"));
  // A flat icon, as the bar's back arrow: no frame under the pointer.
  list_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
  connect(list_, &QToolButton::clicked, this, [this] {
    // Book id and index are read at the tap, so the list opens for what the manager holds then,
    // not for the book this widget was built with.
    detached(details_.popChapterListBottom(sheetController_, listController_,
                                           manager_.playlist().value(QStringLiteral("bookId")).toString(),
                                           manager_.playIndex()),
             QStringLiteral("chapter sheet"));
  });
  bar_->addAction(list_);

  body_ = new QWidget(this);
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  const QSize screen = platform::ScreenAdaptation::kDesignSize;
  sheet_ = new SlidingSheet(
      sheetController_,
      [this](platform::ScrollController* scroll, QWidget* parent) -> QWidget* {
        return ::chapterSheet(
            scroll, sheetController_, listController_, manager_.bookState(),
            [this](int index) {
              // Neither task is awaited: the sheet starts to close without waiting for the new
              // chapter to load.
              detached(manager_.skipTo(index), QStringLiteral("chapter from the list"));
              detached(sheetController_->close(), QStringLiteral("chapter sheet"));
            },
            parent);
      },
      player_style::kChapterSheetShare* screen.height(), this);
  platform::PageLayers::place(sheet_, platform::PageLayer::sheet);

  if (handler_) {
    handler_->mediaItem().listen(this, [this](const std::optional<MediaItem>& item) { show(item); });
  } else {
    // With no handler no item can ever arrive, so the body is hidden once, here.
    show(std::nullopt);
  }
}

void PlayerWidget::show(const std::optional<MediaItem>& item) {
  title_->setText(manager_.playlist().value(QStringLiteral("bookName")).toString());
  // Without an item the body is only hidden. Its views and shown_ stay, so if the same item comes
  // back nothing is rebuilt.
  body_->setVisible(item.has_value());
  if (!item) return;
  auto* column = static_cast<QVBoxLayout*>(body_->layout());
  const QSize screen = platform::ScreenAdaptation::kDesignSize;
  // Built once, on the first item. The column then holds the cover box at 0 and the controls at 1,
  // which is why the follow-along bar is later inserted at 1, between them.
  if (!coverBox_) {
    coverBox_ = new QWidget(body_);
    auto* coverColumn = new QVBoxLayout(coverBox_);
    coverColumn->setAlignment(Qt::AlignCenter);
    chapterName_ = new ElidedLabel(QString(), coverBox_);
    chapterName_->setAlignment(Qt::AlignCenter);
    QFont font = chapterName_->font();
    font.setPixelSize(player_style::kChapterNameFontSize);
    chapterName_->setFont(font);
    coverColumn->addStretch(1);
    coverColumn->addWidget(chapterName_, 0, Qt::AlignCenter);
    column->addWidget(coverBox_, 4);
    ctrl_ = new PlayerCtrl(handler_, screen, body_);
    column->addWidget(ctrl_, 4);
  }
  const bool sameChapter = shown_ && shown_->id == item->id && shown_->bookId() == item->bookId();
  const bool sameCover = shown_ && shown_->bookCover() == item->bookCover();
  if (!sameCover) {
    if (!cover_) {
      // The cover turns while the book plays.
      cover_ =
          new TransS(player_style::kCoverWidth, player_style::kCoverHeight, item->bookCover(), handler_, coverBox_);
      // Index 0 is the stretch, so the cover lands between it and the chapter's name.
      static_cast<QVBoxLayout*>(coverBox_->layout())->insertWidget(1, cover_, 0, Qt::AlignCenter);
    } else {
      cover_->setCover(item->bookCover());
    }
  }
  chapterName_->setText(item->title);
  const bool withText = playsWithText(item->bookType());
  // The bar keeps its own copy of the item for opening the reader, so another chapter needs a new
  // bar. The second test covers the same chapter reported with another book type: it adds a bar
  // that is now wanted or removes one that is not.
  if (!sameChapter || (withText != (info_ != nullptr))) {
    delete info_;
    info_ = nullptr;
    if (withText) {
      info_ = new TTsPlayerInfo(handler_, details_, *item, body_);
      column->insertWidget(1, info_);
    }
  }
  // Stored last, because the comparisons above need the previous item.
  shown_ = item;
}

void PlayerWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  bar_->setGeometry(0, 0, width(), kBarHeight);
  // The bar and body have no common layout and are placed by hand; 24 pixels stay free on each
  // side, so a width of 400 gives a body of 352.
  body_->setGeometry(24, kBarHeight, width() - 48, height() - kBarHeight);
}
