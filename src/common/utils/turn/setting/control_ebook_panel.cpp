/*
 * Builds the panel as two parts in a 7 to 3 height ratio: a stack holding the page controls and
 * the settings menu, and the button row beneath it. The row knows nothing of the panel and only
 * runs the callbacks it was given. Through them the menu button opens the chapter list and the
 * settings button calls flip(), while the listen callback is passed straight on from the caller.
 */
#include "common/utils/turn/setting/control_ebook_panel.h"

#include "common/extension/sliding_sheet.h"
#include "common/services/details_service.h"
#include "common/utils/list/chapter_title_list_controllor.h"
#include "common/utils/list/read_controller.h"
#include "common/utils/panel/page_contorl_button.h"
#include "common/utils/panel/panel_icon_button.h"
#include "common/utils/tools/detached.h"
#include "common/utils/turn/setting/e_read_setting_menu.h"
#include "common/widgets/material_icon.h"
#include "data/entities/book_type.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

ReadControlEbookButton::ReadControlEbookButton(const QString& bookId, const QString& bookTitle,
                                               std::function<void()> onMenu, std::function<void()> onSettings,
                                               std::function<void()> onListen, QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  menu_ = panelIconButton(QStringLiteral("menu"), std::move(onMenu), this);
  settings_ = panelIconButton(QStringLiteral("settings"), std::move(onSettings), this);
  row->addStretch();
  row->addWidget(menu_);
  row->addStretch();
  row->addWidget(settings_);
  // A local book gets no comment button, so comment_ stays null and the row holds three buttons
  // instead of four.
  if (!isLocalBook(bookId)) {
    comment_ = new CommentNumButton(bookId, bookTitle, this);
    row->addStretch();
    row->addWidget(comment_);
  }
  listen_ = panelIconButton(QStringLiteral("headphones"), std::move(onListen), this);
  row->addStretch();
  row->addWidget(listen_);
  row->addStretch();
}

ControlEbookPanel::ControlEbookPanel(PanelControl* panelControl, ReadController* controller,
                                     SlidingSheetController* sheet, ChapterTitleListControllor* chapters,
                                     SettingNotifierWidget* settings, std::function<void()> onListen, QWidget* parent)
    : QWidget(parent), controller_(controller), sheet_(sheet), chapters_(chapters) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  auto* upperBox = new QWidget(this);
  upper_ = new QStackedLayout(upperBox);
  controls_ = new PageContorlButton(panelControl, controller, upperBox);
  menu_ = new EReadSettingMenu(settings, upperBox);
  // The order of adding fixes the indexes flip() relies on: 0 is the page controls, 1 the settings
  // menu.
  upper_->addWidget(controls_);
  upper_->addWidget(menu_);
  // The controller must not be null here: its book id and title are read once, and a missing title
  // becomes an empty string.
  buttons_ = new ReadControlEbookButton(
      controller->bookId(), controller->book().title.value_or(QString()),
      [this] {
        // Checked at every tap, as these objects may be destroyed before the panel. The chapter
        // index is also read now, so it is the current one and not that of the panel's creation.
        if (controller_ && sheet_ && chapters_) {
          detached(DetailsService::to().popChapterListBottom(sheet_, chapters_, controller_->bookId(),
                                                             controller_->currentChapterIndex),
                   QStringLiteral("chapter list"));
        }
      },
      [this] { flip(); }, std::move(onListen), this);
  column->addWidget(upperBox, 7);
  column->addWidget(buttons_, 3);
}

void ControlEbookPanel::flip() {
  showControls_ = !showControls_;
  upper_->setCurrentIndex(showControls_ ? 0 : 1);
}
