/*
 * Builds the comic reader's bottom panel and connects it to the controller and the settings
 * notifier. A tap on a settings card calls the notifier's update(), whose valuesChanged signal
 * makes the menu drop its rows and build them anew from the current values. The buttons start
 * chapter changes and the chapter list as detached tasks. Controller and notifier are held through
 * QPointers, so a tap after one of them is gone does nothing.
 */
#include "pages/comic/setting/comic_control_panel.h"

#include "common/extension/sliding_sheet.h"
#include "common/services/details_service.h"
#include "common/utils/list/chapter_title_list_controllor.h"
#include "common/utils/panel/page_contorl_button.h"
#include "common/utils/panel/panel_icon_button.h"
#include "common/utils/tools/detached.h"
#include "common/utils/turn/setting/e_read_setting_menu.h"
#include "common/values/i18n/translation.h"
#include "common/widgets/material_icon.h"
#include "data/entities/book_type.h"
#include "pages/comic/controller/comic_read_controller.h"
#include "pages/comic/setting/setting_notifier_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace comic {

ReadSettingMenu::ReadSettingMenu(SettingNotifierWidget* settings, QWidget* parent)
    : QWidget(parent), settings_(settings) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(40, 5, 30, 0);
  // Listens to valuesChanged because `changed` stays silent when the direction changes, and the
  // direction cards must be redrawn too.
  connect(settings, &SettingNotifierWidget::valuesChanged, this, &ReadSettingMenu::rebuild);
  rebuild();
}

void ReadSettingMenu::rebuild() {
  auto* column = static_cast<QVBoxLayout*>(layout());
  // takeAt() passes the item to the caller, and deleting an item leaves its widget alive, so
  // widgets and items are disposed of separately.
  while (QLayoutItem* item = column->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    if (QLayout* l = item->layout()) {
      while (QLayoutItem* inner = l->takeAt(0)) {
        // The tap that led here may come from one of these cards, by way of update() and
        // valuesChanged. Deleting it at once would destroy the card while its own handler is
        // running.
        if (inner->widget()) inner->widget()->deleteLater();
        delete inner;
      }
    }
    // For a row the item is the QHBoxLayout itself, which has been emptied by now.
    delete item;
  }
  if (!settings_) return;
  QPointer<SettingNotifierWidget> settings = settings_;
  struct Card {
    QString text;
    bool selected;
    std::function<void()> tap;
  };
  // A row that is not enabled gets cards without a tap and without a selected state.
  const auto row = [&](const QString& title, const std::vector<Card>& cards, bool enabled) {
    auto* line = new QHBoxLayout;
    line->addWidget(EReadSettingMenu::buildTitle(title, this));
    line->addStretch();
    for (const Card& c : cards) {
      line->addWidget(enabled ? static_cast<QWidget*>(EReadSettingMenu::buildCard(c.text, c.selected, c.tap, this))
                              : static_cast<QWidget*>(EReadSettingMenu::buildCardProhibit(c.text, this)));
      line->addSpacing(12);
    }
    // One stretch before each row and one after the last spread the three rows evenly over the
    // height.
    column->addStretch();
    column->addLayout(line);
  };
  // Makes the tap handler for one card; std::nullopt leaves a setting as it is. So set(1, nullopt,
  // nullopt) changes the direction alone. The handler copies all it needs, since it runs long
  // after rebuild() has returned.
  const auto set = [settings](std::optional<int> direction, std::optional<int> single, std::optional<int> way) {
    return [settings, direction, single, way] {
      if (settings) settings->update(direction, single, way);
    };
  };
  const int direction = settings_->direction(), way = settings_->turnPagesWay(), single = settings_->single();
  row(QStringLiteral("旋转"),
      {{QStringLiteral("竖屏"), direction == 0, set(0, std::nullopt, std::nullopt)},
       {QStringLiteral("横屏"), direction == 1, set(1, std::nullopt, std::nullopt)}},
      true);
  row(QStringLiteral("翻页"),
      {{Translation::tr(QStringLiteral("turnPageDropdown")), way == 0, set(std::nullopt, std::nullopt, 0)},
       {QStringLiteral("平移"), way == 1, set(std::nullopt, std::nullopt, 1)}},
      true);
  // The page count has an effect only in the paged mode, so with way 0 both cards are disabled,
  // while the value of `single` is kept.
  row(QStringLiteral("页数"),
      {{QStringLiteral("单页"), single == 0, set(std::nullopt, 0, std::nullopt)},
       {QStringLiteral("双页"), single == 1, set(std::nullopt, 1, std::nullopt)}},
      way == 1);
  column->addStretch();
}

void ReadSettingMenu::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::gray, 1));
  p.setBrush(Qt::NoBrush);
  // The pen is centred on its path, so half a pixel of inset keeps the line inside: at a width of
  // 100 the path runs from 0.5 to 99.5 and the line covers 0 to 100.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

ReadControlButton::ReadControlButton(const QString& bookId, const QString& title, std::function<void()> onMenu,
                                     ComicReadController* controller, QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  QPointer<ComicReadController> owner = controller;
  row->addStretch();
  row->addWidget(panelIconButton(QStringLiteral("menu"), std::move(onMenu), this));
  // A local book has no comment button. Its stretch is left out with it, so the remaining buttons
  // stay evenly spaced.
  if (!isLocalBook(bookId)) {
    row->addStretch();
    row->addWidget(new CommentNumButton(bookId, title, this));
  }
  row->addStretch();
  row->addWidget(panelIconButton(
      QStringLiteral("skip_previous"),
      [owner] {
        if (owner) detached(owner->skipPre(), QStringLiteral("previous chapter"));
      },
      this));
  row->addStretch();
  row->addWidget(panelIconButton(
      QStringLiteral("skip_next"),
      [owner] {
        if (owner) {
          // The pointer is a parameter and not a capture: a coroutine keeps its parameters in its
          // frame, but captures would go with the lambda object when this handler returns.
          auto next = [](QPointer<ComicReadController> c) -> QCoro::Task<> {
            if (c) co_await c->skipNext(RefreshType::refresh);
          };
          detached(next(owner), QStringLiteral("next chapter"));
        }
      },
      this));
  row->addStretch();
}

ControlPanel::ControlPanel(ComicReadController* controller, DetailsService& details, SlidingSheetController* sheet,
                           ChapterTitleListControllor* chapters, SettingNotifierWidget* settings, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  menu_ = new ReadSettingMenu(settings, this);
  QPointer<ComicReadController> owner = controller;
  QPointer<SlidingSheetController> sheetRef = sheet;
  QPointer<ChapterTitleListControllor> chaptersRef = chapters;
  // The book's id and title are read once, here, whereas the chapter index is read at each tap, so
  // the list is asked for with the chapter current then.
  auto* buttons = new ReadControlButton(
      controller->bookId(), controller->book().title.value_or(QString()),
      [details = &details, owner, sheetRef, chaptersRef] {
        if (owner && sheetRef && chaptersRef)
          detached(details->popChapterListBottom(sheetRef, chaptersRef, owner->bookId(), owner->currentChapterIndex),
                   QStringLiteral("chapter list"));
      },
      controller, this);
  // The menu and the buttons share the height 7 to 3 as far as their size limits allow, about 140
  // and 60 of 200 pixels.
  column->addWidget(menu_, 7);
  column->addWidget(buttons, 3);
}

}  // namespace comic
