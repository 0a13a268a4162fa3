#pragma once
// The player's body: the app bar with the book's name and the chapter list button,
// the cover and the chapter's name, the follow-along bar for books with text, the
// controls, and the chapter sheet over them.

#include "common/utils/player/base_audio_handler.h"

#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

class BackAppBar;
class ChapterTitleListControllor;
class DetailsService;
class PlayerCtrl;
class PlayerManager;
class SlidingSheet;
class SlidingSheetController;
class TTsPlayerInfo;
class TransS;

class PlayerWidget final : public QWidget {
  Q_OBJECT

 public:
  PlayerWidget(PlayerManager& manager, DetailsService& details, QWidget* parent = nullptr);

  QLabel* title() const { return title_; }
  QToolButton* listButton() const { return list_; }
  QLabel* chapterName() const { return chapterName_; }
  TransS* cover() const { return cover_; }
  // Null for books without text to follow, and while nothing plays.
  TTsPlayerInfo* info() const { return info_; }
  PlayerCtrl* ctrl() const { return ctrl_; }
  QWidget* body() const { return body_; }
  SlidingSheetController* chapterSheet() const { return sheetController_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void show(const std::optional<MediaItem>& item);

  PlayerManager& manager_;
  DetailsService& details_;
  QPointer<BaseAudioHandler> handler_;
  BackAppBar* bar_;
  QLabel* title_;
  QToolButton* list_;
  QWidget* body_;
  QWidget* coverBox_ = nullptr;
  TransS* cover_ = nullptr;
  QLabel* chapterName_ = nullptr;
  TTsPlayerInfo* info_ = nullptr;
  PlayerCtrl* ctrl_ = nullptr;
  ChapterTitleListControllor* listController_;
  SlidingSheetController* sheetController_;
  SlidingSheet* sheet_ = nullptr;
  std::optional<MediaItem> shown_;
};
