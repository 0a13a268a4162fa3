#pragma once
// The route "/player": the player over the whole page and, when a chapter turns out
// locked, the purchase sheet over it under the chapter's title and a way back.

#include "common/utils/pop/bottom_pop_event.h"

#include <QWidget>

#include <optional>

class BottomPopUpWidget;
class DetailsService;
class PageHost;
class PlayerManager;
class PlayerWidget;
class SlidingSheetController;

class PlayerPage final : public QWidget {
  Q_OBJECT

 public:
  // Becomes `host`'s page; its sheet opens the player's purchases.
  PlayerPage(PlayerManager& manager, DetailsService& details, PageHost* host, QWidget* parent = nullptr);

  PlayerWidget* player() const { return player_; }
  BottomPopUpWidget* purchaseSheet() const { return popUp_; }
  SlidingSheetController* purchaseController() const;
  const std::optional<BottomPopEvent>& lastEvent() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  PlayerWidget* player_;
  BottomPopUpWidget* popUp_;
};
