#pragma once
// The three comic reading modes and the switch between them: a mode makes its
// converter and its list or page controller when it becomes active, builds its
// view, and is disposed when another mode takes over.

#include "common/utils/list/monitor_viewport.h"
#include "common/utils/panel/panel_control.h"
#include "pages/comic/controller/page_comic_controller.h"
#include "pages/comic/list/comic_entry_sequence.h"
#include "platform/page_view.h"
#include "platform/scroll_controller.h"
#include "platform/scroll_view.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <array>
#include <memory>

class ComicReadController;
class ComicToBuilder;
class JumpComicList;
class JumpComicPage;
class ListComicController;

class ComicDirection {
 public:
  // What a line of the vertical list is to the keys.
  static constexpr double kKeyLine = 40;

  ComicDirection(ComicMode mode, ComicReadController* controller, PanelControl* panelControl, ComicEntryParts parts,
                 ComicEntryContext context);
  ~ComicDirection();

  ComicMode mode() const { return mode_; }
  // Makes the converter and the controller; answers the converter.
  ComicToBuilder* init();
  // The mode's view over its entry list, with the empty face while it is empty.
  QWidget* builder(QWidget* parent, QWidget* emptyFace);
  void dispose();
  // A key's move: a page forward or back, or in the vertical mode a screen less a line;
  // with `line`, a line (in the vertical mode only).
  void step(bool forward, bool line);

  ComicToBuilder* converter() const { return converter_.get(); }
  ListComicController* listController() const { return list_.get(); }
  PageComicController* pageController() const { return page_; }
  platform::ScrollController* scrollController() const { return scroll_; }
  platform::PageController* pages() const { return pages_; }

 private:
  void restoreVertical();
  void restorePaged();

  ComicMode mode_;
  QPointer<ComicReadController> controller_;
  QPointer<PanelControl> panelControl_;
  ComicEntryParts parts_;
  ComicEntryContext context_;
  std::unique_ptr<ComicToBuilder> converter_;
  MonitorViewport monitor_;
  std::unique_ptr<ListComicController> list_;
  std::unique_ptr<JumpComicList> listJump_;
  QPointer<platform::ScrollController> scroll_;
  QPointer<PageComicController> page_;
  std::unique_ptr<JumpComicPage> pageJump_;
  QPointer<platform::PageController> pages_;
  QPointer<QWidget> view_;
};

class ComicDirectionManager : public QObject {
  Q_OBJECT

 public:
  ComicDirectionManager(ComicReadController* controller, PanelControl* panelControl, ComicEntryParts parts,
                        ComicEntryContext context, QObject* parent = nullptr);
  ~ComicDirectionManager() override;

  ComicDirection* activeDirection() const { return active_; }
  ComicToBuilder* toBuilder() const;
  // Whether `mode` is not the active one.
  bool ifNeedChange(ComicMode mode) const { return !active_ || active_->mode() != mode; }
  // Disposes the mode it leaves; the new one's converter becomes the active converter.
  void changed(ComicMode mode);
  void dispose();

 private:
  std::array<std::unique_ptr<ComicDirection>, 3> directions_;
  ComicDirection* active_ = nullptr;
  QMetaObject::Connection subscription_;
};
