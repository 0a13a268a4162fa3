#pragma once
// What the comic's paged modes do on a page change: the panel's percent, the
// chapter's saved page percent and the current chapter; and the page view's
// Jump for the panel.

#include "common/utils/panel/jump.h"
#include "common/utils/panel/panel_control.h"
#include "common/utils/turn/base/roll.h"
#include "platform/page_controller.h"

#include <QObject>
#include <QPointer>

#include "pages/comic/controller/comic_read_controller.h"

class PageComicController final : public QObject, public Roll {
  Q_OBJECT

 public:
  static constexpr qint64 kBusyMs = 50;
  static constexpr int kTurnMs = 300;

  PageComicController(ComicReadController* controller, platform::PageController* pageController,
                      PanelControl* panelControl, QObject* parent = nullptr);

  // The listener of the page controller (the fractional page shown now).
  void onPage(double page);
  // The percent saved for a page of a chapter: finite whatever the count.
  static double pagePercent(int page, int start, int count);
  void clear();

  bool ifUnderWay() const override;
  void enable() override {}
  void disable() override {}
  double getTrunPixels() const override { return 0; }
  void setTotal(int) override {}

  platform::PageController* pageController() const { return pageController_; }
  qint64 busyUntil = 0;
  int lastPage = 0;

 private:
  QPointer<ComicReadController> controller_;
  QPointer<platform::PageController> pageController_;
  QPointer<PanelControl> panelControl_;
};

class JumpComicPage final : public Jump {
 public:
  JumpComicPage(ComicReadController* controller, PageComicController* pages, PanelControl* panelControl)
      : controller_(controller), pages_(pages), panelControl_(panelControl) {}
  void jumpTo(double percent) override;
  void jumpToPixelOrPage(int direction, double distance) override;
  bool ifUnderWay() const override { return pages_->ifUnderWay(); }
  // The page that `percent` of `pages` names, within them.
  static int targetPage(int pages, double percent);

 private:
  QPointer<ComicReadController> controller_;
  PageComicController* pages_;
  QPointer<PanelControl> panelControl_;
};
