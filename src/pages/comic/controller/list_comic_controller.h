#pragma once
// What the comic's vertical list does as it moves: the panel's percent, where
// chapters end, the saved place of the chapter in view and the current chapter;
// and the list's Jump for the panel.

#include "common/utils/list/monitor_viewport.h"
#include "common/utils/panel/jump.h"
#include "common/utils/panel/panel_control.h"
#include "common/utils/turn/base/roll.h"
#include "platform/scroll_notification.h"
#include "platform/system_ui.h"

#include <QPointer>

#include "pages/comic/controller/comic_read_controller.h"
#include "platform/scroll_controller.h"

class ListComicController final : public Roll {
 public:
  static constexpr qint64 kBusyMs = 50;
  static constexpr int kJumpMs = 300;

  ListComicController(ComicReadController* controller, MonitorViewport* monitor, platform::Orientation orientation,
                      PanelControl* panelControl, platform::ScrollController* scrollController);

  // The list's scroll notifications; answers true (they go no further).
  bool oprProgress(const platform::ScrollNotification& notification);
  void saveReadProcess(const ContextCache& entry, double pixels);
  // A chapter was just loaded: the monitor forgets, the panel starts over.
  void clear();
  void dispose();
  // Animates to the offset minus `delta`, within the list: the user's own move
  // (keys, side taps).
  void jumpToPixel(double delta);

  bool ifUnderWay() const override;
  void enable() override {}
  void disable() override {}
  double getTrunPixels() const override { return 0; }
  void setTotal(int) override {}

  qint64 busyUntil = 0;
  platform::ScrollController* scrollController() const { return scrollController_; }
  MonitorViewport* monitorViewport() const { return monitor_; }
  platform::Orientation orientation() const { return orientation_; }

 private:
  QPointer<ComicReadController> controller_;
  MonitorViewport* monitor_;
  platform::Orientation orientation_;
  QPointer<PanelControl> panelControl_;
  QPointer<platform::ScrollController> scrollController_;
  // Whether the user has moved the list since it opened. Until then a shut chapter
  // after the current one that shows most has not been reached: it stands in view
  // only because the pages before it have not come in at their heights yet.
  bool userMoved_ = false;
};

class JumpComicList final : public Jump {
 public:
  explicit JumpComicList(ListComicController* list) : list_(list) {}
  void jumpTo(double percent) override;
  void jumpToPixelOrPage(int direction, double distance) override;
  bool ifUnderWay() const override { return list_->ifUnderWay(); }

 private:
  ListComicController* list_;
};
