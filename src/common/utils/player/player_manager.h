#pragma once
// The owner of listening for the run: the one background-audio handler, the book
// being listened to (the playlist, whose chapters are the book's shared state) and
// its current chapter, and the chapter loader of the current handler. Start-up starts the audio service after consent,
// without waiting for it; a start of listening before then waits for it.

#include "common/services/book_info_state.h"
#include "common/utils/player/main_switch_handler.h"
#include "data/entities/book_detail.h"

#include "platform/audio_player.h"
#include "platform/speech_engine.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class Api;
class PageHost;
class QWidget;

// What the handlers play through; tests give fakes.
struct PlayerBackends {
  platform::AudioPlayerFactory audioPlayer;
  platform::SpeechEngineFactory speechEngine;
};

class PlayerManager {
 public:
  static constexpr int kSpeechHandler = 0;
  static constexpr int kAudioHandler = 1;

  // The real audio player and speech engine.
  PlayerManager();
  explicit PlayerManager(PlayerBackends backends);
  virtual ~PlayerManager();

  // The registered manager, made with the real back ends on first use.
  static PlayerManager& getInstance();
  // The mini player that the first successful start puts in the overlay (set by the pages).
  static void setMiniPlayerFactory(std::function<QWidget*()> factory);

  // Makes the switching handler over [speech, audio book], once; later calls answer at once.
  virtual QCoro::Task<> initAudio();

  // Keeps the playlist {"bookId", "author", "bookName", "bookCover", "list" (the chapters),
  // "bookType"}, switches to handler 0 (speech synthesis) or 1 (audio player) and plays chapter
  // `chapterIndex`, from the character `currentIndex` of `data` when given. Callers do not wait.
  virtual QCoro::Task<> initPlaylistAndPlay(int handlerIndex, int chapterIndex, QVariantMap playlist);
  virtual QCoro::Task<> initPlaylistAndPlay(int handlerIndex, int chapterIndex, QVariantMap playlist,
                                            std::optional<QString> data, std::optional<int> currentIndex);

  // Null before initAudio.
  MainSwitchHandler* audioHandler() const { return audioHandler_; }
  Api* api() const { return api_.get(); }
  // The texts of the playlist; its chapters are chapters().
  const QVariantMap& playlist() const { return playlist_; }
  // The book's chapters as its shared state holds them now.
  QList<ChapterInfo> chapters() const;
  // The state of the book being listened to; none before the first start.
  const std::shared_ptr<BookInfoState>& bookState() const { return book_; }
  int playIndex() const { return playIndex_; }

  void initPlaylist(QVariantMap playlist);
  QCoro::Task<> switchToHandler(int handlerIndex);
  QCoro::Task<> skipTo(int chapterIndex);
  QCoro::Task<> skipToNext();
  QCoro::Task<> skipToPrevious();
  bool hasNext() const;
  bool hasPrevious() const;
  // The current chapter as the handlers take it ("bookInfo").
  QVariantMap getPlayItem() const;

  // For the loaders: each load moves the play index and takes a number; only the answer of
  // the newest load counts.
  quint64 beginLoad(int chapterIndex);
  bool isNewest(quint64 load) const { return load == loads_; }
  // The chapter was handed to the handler.
  void played(int chapterIndex) { playingIndex_ = chapterIndex; }
  // A load that failed in transport: the index goes back to the chapter still playing.
  void loadFailed(quint64 load);
  // Marks the chapter on the book's shared state.
  void setLockIconStatus(int chapterIndex, std::optional<ChapterLock> status);
  // A player page's host: the newest open one's sheet opens the player's purchase requests,
  // and when it closes the one beneath takes them again. None while no player page is open.
  void addPurchaseHost(PageHost* host);
  PageHost* purchaseHost() const;

 private:
  QCoro::Task<> pauseHandler();

  PlayerBackends backends_;
  MainSwitchHandler* audioHandler_ = nullptr;
  std::unique_ptr<QObject> owner_;
  std::unique_ptr<Api> api_;
  QVariantMap playlist_;
  std::shared_ptr<BookInfoState> book_;
  int playIndex_ = 0;
  int playingIndex_ = 0;
  quint64 loads_ = 0;
  QList<QPointer<PageHost>> purchaseHosts_;
};
