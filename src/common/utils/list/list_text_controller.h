#pragma once
// Watches the novel's scroll list: the panel's percent within the chapter at the
// top of the view, the saved place (again after every 80 pixels of movement) and
// the current chapter. It is also the scroll mode's Roll.

#include "common/utils/turn/base/roll.h"
#include "platform/scroll_controller.h"

#include <QObject>
#include <QPointer>

class PanelControl;
class ReadController;
class TextCacheItem;
template <typename T>
class DataCache;

class ListTextController : public QObject, public Roll {
  Q_OBJECT

 public:
  static constexpr double kSaveDistance = 80;
  static constexpr int kBusyMs = 50;
  static constexpr int kStepMs = 300;

  ListTextController(ReadController* controller, DataCache<TextCacheItem>* cache, PanelControl* panelControl,
                     platform::ScrollController* scrollController, QObject* parent = nullptr);

  double turnPixels = 0;
  qint64 busyUntil = 0;
  double lastSaved = 0;
  bool disabled = false;

  platform::ScrollController* scrollController() const { return scrollController_; }
  // Animates to the offset less `delta`, within the list.
  void jumpToPixel(double delta);

  void enable() override { disabled = false; }
  void disable() override { disabled = true; }
  bool ifUnderWay() const override;
  double getTrunPixels() const override { return turnPixels; }
  void setTotal(int) override {}

  // The scroll listener; public for the views that move the list themselves.
  void onScrolled();

 private:
  QPointer<ReadController> controller_;
  DataCache<TextCacheItem>* cache_;
  QPointer<PanelControl> panelControl_;
  QPointer<platform::ScrollController> scrollController_;
};
