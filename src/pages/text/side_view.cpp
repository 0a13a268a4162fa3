#include "pages/text/side_view.h"

#include "common/utils/list/text_cache_item.h"
#include "common/utils/panel/panel_control.h"
#include "common/utils/panel/read_botton.h"
#include "common/utils/panel/read_header.h"
#include "common/utils/turn/setting/control_ebook_panel.h"
#include "common/utils/turn/setting/setting_notifier_widget.h"
#include "common/utils/turn/text/paragraphs.h"
#include "pages/text/audio_page_bridge.h"
#include "pages/text/read_book_controller.h"
#include "pages/text/text_direction.h"
#include "pages/text/text_to_builder.h"
#include "platform/clock.h"
#include "platform/page_layers.h"

#include <iterator>

SideView::SideView(ReadBookController* controller, SettingNotifierWidget* settings, QSize size, PageHost* host,
                   QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      settings_(settings),
      decoration_(BodyDecoration::createBodyDecoration(size, BodyDecoration::baseStyle())),
      panelControl_(new PanelControl(this)),
      bridge_(AudioPageBridge::create(controller)) {
  setObjectName(QStringLiteral("SideView"));
  resize(size);
  context_ = TextReaderContext{controller, panelControl_, &decoration_, bridge_.get(), settings, host};
  manager_ = new TextDirectionManager(context_, this);
  header_ = new AnimatedReadHeader(panelControl_, &controller->chapterName, this);
  header_->header()->countIn(&controller->titleBars);
  botton_ = new ReadBotton(
      panelControl_, controller,
      [this, settings](QWidget* parent, SlidingSheetController* sheet, ChapterTitleListControllor* chapters,
                       PanelControl* panel, ReadController* reader) -> QWidget* {
        return new ControlEbookPanel(
            panel, reader, sheet, chapters, settings, [this] { manager_->tuneIn(); }, parent);
      },
      this);
  settle_.setSingleShot(true);
  connect(&settle_, &QTimer::timeout, this, [this] {
    // As for a new font: the layout starts again from the current chapter alone, so
    // that no chapter before it lends its coordinates or its title to the view.
    if (QSizeF(this->size()) != decoration_.size)
      manager_->resize(QSizeF(this->size()), [this] { return relayFromCurrentChapter(); });
  });
  connect(settings, &SettingNotifierWidget::changed, this, &SideView::apply);
  controller->loadData();
  apply();
}

ReadHeader::Ground SideView::groundFor(TurnPagesWay way) {
  return way == TurnPagesWay::scroll ? ReadHeader::Ground::cover : ReadHeader::Ground::fade;
}

SideView::~SideView() {
  delete manager_;
  manager_ = nullptr;
}

void SideView::apply() {
  if (!controller_ || !settings_) return;
  const TurnPagesWay way = settings_->turnWay();
  const quint32 color = settings_->values().color;
  header_->header()->setGround(groundFor(way));
  if (manager_->ifNeedChange(way)) {
    TextToBuilder::Retired old = relayFromCurrentChapter();
    manager_->changed(way);
    showMode();
    // The old mode's views have gone with it.
    if (manager_->toBuilder()) manager_->toBuilder()->retire(std::move(old));
  } else if ((way != appliedWay_ || color != appliedColor_) && manager_->paged() == manager_->activeDirection()) {
    // A new turn way or page colour builds the pages again; a font size lays them out anew below.
    manager_->paged()->setTurnWay(way);
  }
  appliedWay_ = way;
  const double fontSize = settings_->fontSize();
  if (appliedFontSize_ != fontSize) {
    appliedFontSize_ = fontSize;
    manager_->reFontSize(fontSize, [this] { return relayFromCurrentChapter(); });
  }
  if (appliedColor_ != color) {
    const bool first = appliedColor_ == 0;
    appliedColor_ = color;
    if (!first && manager_->toBuilder()) manager_->toBuilder()->body.refresh();
    if (modeView_) modeView_->update();
  }
}

TextToBuilder::Retired SideView::relayFromCurrentChapter() {
  // Entries and page views still point at the pages and the dropped chapters:
  // those are freed only once the views have gone.
  TextToBuilder::Retired shown;
  for (const auto& item : controller_->cache.items()) {
    std::move(item->pages.begin(), item->pages.end(), std::back_inserter(shown.pages));
    item->pages.clear();
  }
  shown.items = controller_->cache.purgeTaking(controller_->currentChapterIndex);
  controller_->loadIndex = controller_->currentChapterIndex;
  // The purge took the pages: the bridge must not look at them until the new ones come.
  bridge_->setPages({});
  return shown;
}

void SideView::showMode() {
  modeView_ = manager_->builder(this);
  if (!modeView_) return;
  platform::PageLayers::place(modeView_, platform::PageLayer::content);
  modeView_->setGeometry(rect());
  modeView_->show();
}

void SideView::resizeEvent(QResizeEvent*) {
  if (modeView_) modeView_->setGeometry(rect());
  if (QSizeF(size()) != decoration_.size) settle_.start(platform::Clock::timerMs(kSettleMs));
}
