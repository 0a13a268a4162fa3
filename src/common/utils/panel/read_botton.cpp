#include "common/utils/panel/read_botton.h"

#include "common/utils/list/read_controller.h"
#include "common/utils/panel/animated_panel.h"
#include "common/utils/panel/chapter_info_widget.h"
#include "common/utils/panel/panel_control.h"
#include "common/utils/tools/detached.h"
#include "platform/page_keys.h"
#include "platform/page_layers.h"
#include "platform/scroll_controller.h"
#include "platform/widget_watch.h"

ReadBotton::ReadBotton(PanelControl* panelControl, ReadController* controller, const PanelBuilder& panelBuilder,
                       QWidget* body)
    : QObject(body),
      controller_(controller),
      chapters_(new ChapterTitleListControllor(this)),
      sheetController_(new SlidingSheetController(this)),
      body_(body) {
  QWidget* content =
      panelBuilder ? panelBuilder(nullptr, sheetController_, chapters_, panelControl, controller) : nullptr;
  panel_ = new AnimatedPanel(content, &panelControl->panelVisible, body);
  // Escape takes the panel away, as a tap in the middle does.
  new platform::BackHandler(body, platform::PageLayer::panel, [panel = QPointer<PanelControl>(panelControl)] {
    if (!panel || !panel->panelVisible.value()) return false;
    panel->hidePanel();
    return true;
  });
  sheet_ = new SlidingSheet(sheetController_, {}, kSheetShare * body->height(), body);
  // The chapter list lies over the panel that opened it.
  platform::PageLayers::place(sheet_, platform::PageLayer::sheet);
  platform::WidgetWatch::onResize(body, this, [this, body] { sheet_->setMaxHeight(kSheetShare * body->height()); });
  // Built once: the sheet redraws from the book's state when its marks change.
  rebuildSheet();
}

void ReadBotton::rebuildSheet() {
  if (!controller_) return;
  sheet_->setContent([this](platform::ScrollController* scroll, QWidget* parent) -> QWidget* {
    return new ChapterInfoWidget(
        scroll, sheetController_, chapters_, controller_->bookState(),
        [this](int index) {
          [](QPointer<ReadController> controller, QPointer<SlidingSheetController> sheet, int index) -> QCoro::Task<> {
            if (!controller) co_return;
            // A chapter that cannot be opened leaves the entries as they were and says so.
            co_await controller->openChapter(index);
            if (sheet) co_await sheet->close();
          }(controller_, sheetController_, index);
        },
        parent);
  });
}
