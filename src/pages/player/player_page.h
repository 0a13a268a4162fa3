#pragma once
// The route "/player": the player over the whole page and, when a chapter turns out
// locked, the purchase sheet over it.

#include "common/utils/pop/bottom_pop_event.h"
#include "common/utils/tools/event_bus.h"
#include "platform/observable.h"

#include <QWidget>

#include <optional>

class PlayerManager;
class PlayerWidget;
class SlidingSheet;
class SlidingSheetController;

class PlayerPage final : public QWidget {
  Q_OBJECT

 public:
  explicit PlayerPage(PlayerManager& manager, QWidget* parent = nullptr);
  ~PlayerPage() override;

  PlayerWidget* player() const { return player_; }
  SlidingSheet* purchaseSheet() const { return sheet_; }
  SlidingSheetController* purchaseController() const { return controller_; }
  const std::optional<BottomPopEvent>& lastEvent() const { return last_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QCoro::Task<> handle(BottomPopEvent event);
  void rebuild();

  PlayerWidget* player_;
  SlidingSheetController* controller_;
  SlidingSheet* sheet_;
  EventBus::Subscription subscription_;
  std::optional<BottomPopEvent> last_;
  platform::Observable<QString> chapterName_;
};
