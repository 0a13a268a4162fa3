/*
 * Loads one chapter of the playlist and passes it to the audio handler. Both play() methods check
 * the index, take a load number from PlayerManager, fetch the chapter's files, let accepted() deal
 * with sign-in and purchase, and then start playback detached. Since a newer request can arrive
 * during any wait, the number is compared again after each one, and an outdated load ends without
 * a result. Failures of the newest load are reported to the manager before the exception passes
 * on.
 */
#include "common/utils/player/api.h"

#include "common/routers/app_pages.h"
#include "common/services/details_service.h"
#include "common/utils/file/chapter_folder.h"
#include "common/utils/player/extend_audio_handler.h"
#include "common/utils/player/player_manager.h"
#include "common/utils/pop/page_host.h"
#include "common/utils/tools/detached.h"
#include "common/utils/turn/text/listen_formatter.h"
#include "data/entities/book_type.h"
#include "data/repositories/chapter_repository.h"
#include "platform/audio_player.h"
#include "platform/file_utils.h"
#include "platform/logger.h"
#include "platform/navigator.h"

#include <stdexcept>

namespace {

constexpr qint64 kOk = 200;
constexpr qint64 kSignIn = 401;
constexpr qint64 kText = 1;
constexpr qint64 kAudio = 2;

// Thrown when the answer arrived but holds no usable file; play() treats it like any other failed
// load and passes it on.
class MissingFile : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The result refers into `files`, so the list must outlive it. The first match wins, and a list
// without one throws rather than giving an empty entry.
const ObtainingResourcesResponse& firstOf(const QList<ObtainingResourcesResponse>& files, qint64 mediaType) {
  for (const ObtainingResourcesResponse& file : files) {
    if (file.mediaType == mediaType) return file;
  }
  throw MissingFile("the chapter has no file of media type " + std::to_string(mediaType));
}

// A downloaded file is taken only from its own chapter's folder.
QString onDisk(const QString& path, const QString& bookId, const QString& chapterId) {
  if (!ChapterFolder::holds(ChapterFolder::of(bookId, chapterId), path))
    throw MissingFile("not a file of chapter " + chapterId.toStdString() + ": " + path.toStdString());
  return path;
}

QUrl audioUri(const ObtainingResourcesResponse& file, const QString& bookId, const QString& chapterId) {
  const QString url = file.url.value_or(QString());
  if (file.ifDownloaded) return QUrl::fromLocalFile(onDisk(url, bookId, chapterId));
  // From the service only web addresses reach the media framework; local files are the
  // client's own, written aside above.
  const QUrl uri(url);
  // A missing address has become an empty string, whose scheme is empty too, so it is refused here
  // along with file: and other schemes.
  const QString scheme = uri.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
    throw MissingFile("the chapter's audio address is not http(s): " + url.toStdString());
  return uri;
}

// The parameters are taken by value because the coroutine may be suspended during the download,
// when references to the caller's data need not be valid any more.
QCoro::Task<QString> readChapterText(ObtainingResourcesResponse file, QString bookId, QString chapterId) {
  const QString url = file.url.value_or(QString());
  if (file.ifDownloaded) co_return FileUtils::readAsString(onDisk(url, bookId, chapterId));
  const std::string text = co_await ChapterRepository::fetchText(url);
  co_return QString::fromStdString(text);
}

void openSignIn() {
  if (platform::Navigator* navigator = platform::Navigator::root()) navigator->pushReplacementNamed(AppRoutes::signIn);
}

// What a load must remember across its waits: its number, to ask whether it is still the newest,
// and the ids of its own chapter, which stay the same if the playlist changes meanwhile.
struct Load {
  quint64 number = 0;
  QString bookId;
  QString chapterId;
};

// The index must have passed outOfRange(), since the chapter is read by it unchecked. Number and
// ids are taken together before the first wait, so they describe the same request.
Load startLoad(PlayerManager& manager, int index) {
  Load load;
  load.number = manager.beginLoad(index);
  load.bookId = manager.playlist().value(QStringLiteral("bookId")).toString();
  load.chapterId = manager.chapters()[index].chapterId.value_or(QString());
  return load;
}

// The chapter's files; a transport failure sends the index back and passes on.
QCoro::Task<std::optional<ChapterFiles>> fetch(PlayerManager& manager, Load load) {
  try {
    ChapterFiles files = co_await ChapterRepository::loadRepository(load.bookId, load.chapterId);
    // A newer request took the index: this answer is dropped whole.
    if (!manager.isNewest(load.number)) co_return std::nullopt;
    co_return files;
  } catch (...) {
    // Only the newest load may send the index back; a late failure of an older one would undo the
    // choice made since. The exception passes on in both cases.
    if (manager.isNewest(load.number)) manager.loadFailed(load.number);
    throw;
  }
}

// Code other than 200 and 401: the chapter is marked to be bought and the purchase sheet is asked for.
void refuseChapter(PlayerManager& manager, const Load& load, int index) {
  manager.setLockIconStatus(index, ChapterLock::mustBeBought);
  // The sheet runs on its own, so play() answers false at once and does not wait for the purchase.
  detached(DetailsService::to().popUpPayWidget(load.bookId, index, nullptr, manager.purchaseHost()),
           QStringLiteral("purchase sheet"));
}

// What every answer does before a chapter plays: a 401 opens the sign-in page; any other code
// stores the current chapter; a refusal marks the chapter to be bought; a chapter marked so
// that is served now is owned. True when the chapter may play.
bool accepted(PlayerManager& manager, const Load& load, const ChapterFiles& files, int index,
              std::optional<ChapterLock> lockStatus) {
  if (files.code == kSignIn) {
    openSignIn();
    return false;
  }
  DetailsService::to().setCurrentChapterId(load.bookId, load.chapterId, index);
  if (files.code != kOk) {
    refuseChapter(manager, load, index);
    return false;
  }
  if (isLocked(lockStatus)) manager.setLockIconStatus(index, afterPurchase(lockStatus));
  return true;
}

// Guards each later chapters()[index]. With 3 chapters, 0 to 2 pass, while -1 and 3 are refused;
// an empty playlist refuses every index.
bool outOfRange(PlayerManager& manager, int index) {
  if (index >= 0 && index < manager.chapters().size()) return false;
  logger().debug(QStringLiteral("越界了"));
  return true;
}

}  // namespace

QCoro::Task<std::optional<bool>> AudioApi::play(int chapterIndex, std::optional<QString> data,
                                                std::optional<int> currentIndex) {
  Q_UNUSED(data)
  PlayerManager& manager = PlayerManager::getInstance();
  if (outOfRange(manager, chapterIndex)) co_return false;
  const Load load = startLoad(manager, chapterIndex);
  // Read before the wait, so accepted() judges the lock as it stood when the load began.
  const std::optional<ChapterLock> statusBefore = manager.chapters()[chapterIndex].lockIconStatus;
  std::optional<ChapterFiles> files = co_await fetch(manager, load);
  if (!files) co_return std::nullopt;
  if (!accepted(manager, load, *files, chapterIndex, statusBefore)) co_return false;
  QUrl uri;
  std::optional<QString> follow;
  std::optional<std::vector<PositionPageDirectory>> directory;
  // A missing file or a refused address counts as a failed load, just as a broken download does:
  // the index goes back if this load is still the newest, and the caller gets the exception.
  try {
    uri = audioUri(firstOf(files->data, kAudio), load.bookId, load.chapterId);
    if (bookTypeOf(manager.playlist().value(QStringLiteral("bookType")).toString()) == BookType::listeningText) {
      const QString timed = co_await readChapterText(firstOf(files->data, kText), load.bookId, load.chapterId);
      // Reading the text may have waited again, so the check made in fetch() no longer holds.
      if (!manager.isNewest(load.number)) co_return std::nullopt;
      // One timed text gives two things: the directory that links offsets with playing times, and
      // the text handed on with the audio.
      directory = ListenFormatter::createPosition(timed);
      follow = ListenFormatter::prase(timed);
    }
  } catch (...) {
    if (manager.isNewest(load.number)) manager.loadFailed(load.number);
    throw;
  }
  // No co_await lies between the last isNewest() check and this line, so no wait can have made the
  // answer stale.
  manager.played(chapterIndex);
  // The item is read now, from the index this load set.
  detached(ExtendAudioHandler::playChapter(*manager.audioHandler(), manager.getPlayItem(), currentIndex, follow, uri,
                                           directory),
           QStringLiteral("chapter start"));
  co_return true;
}

QCoro::Task<std::optional<bool>> TTsApi::play(int chapterIndex, std::optional<QString> data,
                                              std::optional<int> currentIndex) {
  PlayerManager& manager = PlayerManager::getInstance();
  if (outOfRange(manager, chapterIndex)) co_return false;
  // Text that the caller already has needs no fetch and skips the sign-in and purchase steps.
  // beginLoad() is still called, so that a load under way finds itself outdated and is dropped.
  if (data) {
    manager.beginLoad(chapterIndex);
    manager.played(chapterIndex);
    detached(ExtendAudioHandler::playChapter(*manager.audioHandler(), manager.getPlayItem(), currentIndex, data),
             QStringLiteral("chapter start"));
    co_return true;
  }
  const Load load = startLoad(manager, chapterIndex);
  std::optional<ChapterFiles> files = co_await fetch(manager, load);
  if (!files) co_return std::nullopt;
  if (!accepted(manager, load, *files, chapterIndex, manager.chapters()[chapterIndex].lockIconStatus)) co_return false;
  QString text;
  try {
    text = co_await readChapterText(firstOf(files->data, kText), load.bookId, load.chapterId);
  } catch (...) {
    if (manager.isNewest(load.number)) manager.loadFailed(load.number);
    throw;
  }
  // A newer chapter may have been chosen while the text was read; without this check the older one
  // would be marked as played and start over it.
  if (!manager.isNewest(load.number)) co_return std::nullopt;
  manager.played(chapterIndex);
  detached(ExtendAudioHandler::playChapter(*manager.audioHandler(), manager.getPlayItem(), 0, text),
           QStringLiteral("chapter start"));
  co_return true;
}
