#pragma once
// The novel reader's follow-along bridge on the real player: listening from a
// place of the reader, and the spoken place turned into a page and a section that
// the reader highlights and, with follow-along on, turns to.

#include "common/utils/player/follow_along.h"
#include "pages/player/page_source_convert.h"
#include "pages/text/audio_page_bridge.h"
#include "pages/text/read_book_controller.h"

#include <QPointer>

#include <optional>
#include <vector>

class ListeningPageBridge final : public AudioPageBridge {
  Q_OBJECT

 public:
  explicit ListeningPageBridge(ReadBookController* controller);
  ~ListeningPageBridge() override;

  void setPages(std::vector<Paragraphs*> pages) override;
  const std::vector<Paragraphs*>& pages() const override { return pages_; }
  void setJumpCharacter(JumpCharacter* jump) override { jump_ = jump; }
  void followAlong() override;
  void tuneIn(const QString& text, int offset) override;
  bool showSpokenPlace() override;

  bool playing() const { return playing_; }
  // One report of the spoken place.
  void onIndexChanged(const IndexChanged& changed);

 private:
  void watchPlayback();
  // The cursor over the pages of `chapterId` only.
  void chapterPages(const QString& chapterId);
  // Turns to `offset` when following along and marks its section; true when the view moved.
  bool show(const IndexChanged& changed);

  QPointer<ReadBookController> controller_;
  JumpCharacter* jump_ = nullptr;
  std::vector<Paragraphs*> pages_;
  PageSourceConvert convert_;
  QString cursorChapter_;
  bool playing_ = false;
  bool watching_ = false;
  QPointer<QObject> following_;         // context of the index subscription
  QString movingTo_;                    // the chapter the reader was asked to move to
  std::optional<IndexChanged> spoken_;  // the last place spoken in the reader's chapter
};
