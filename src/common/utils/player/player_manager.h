#pragma once
// The background audio of the run. Start-up starts it after consent, without
// waiting for it. No player stands behind it yet: starting does nothing. The
// player registers its own manager in this one's place.

#include <QVariantMap>

#include <QCoro/QCoroTask>

class PlayerManager {
 public:
  virtual ~PlayerManager() = default;

  // The registered manager; this do-nothing one until the player registers its own.
  static PlayerManager& getInstance();

  // Starts the background-audio service with the switching handler, kept for the run.
  virtual QCoro::Task<> initAudio();

  // Keeps the playlist {"bookId", "author", "bookName", "bookCover", "list" (the chapters),
  // "bookType"}, switches to handler 0 (speech synthesis) or 1 (audio player) and plays chapter
  // `chapterIndex`. Callers do not wait for it.
  virtual QCoro::Task<> initPlaylistAndPlay(int handlerIndex, int chapterIndex, QVariantMap playlist);
};
