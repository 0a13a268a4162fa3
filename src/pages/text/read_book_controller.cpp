/*
 * Turns a chapter index into a cached item with text and paragraph signs, and moves the current
 * place among the items held. loadChapter() gets the file list, has readText() fetch bytes or name
 * a local file, prepares the text on a worker, and changes the cache only after that. Since the
 * controller may be destroyed or a newer load begun during a wait, it checks both before going on.
 * skipNext() and skipPre() step inside the cache first and turn to the base class at its ends.
 */
#include "pages/text/read_book_controller.h"

#include "common/utils/file/chapter_folder.h"
#include "common/utils/tools/detached.h"
#include "common/utils/turn/text/listen_formatter.h"
#include "data/entities/book_type.h"
#include "data/net/request_owner.h"
#include "data/repositories/chapter_repository.h"
#include "platform/file_utils.h"
#include "platform/off_thread.h"

#include <QFileInfo>
#include <QPointer>

#include <QCoro/QCoroFuture>

#include <stdexcept>

namespace {
constexpr qint64 kTextFile = 1;

struct PreparedText {
  QString text;
  SectionSignCaches signs;
};

// Runs on a worker: touches nothing but its arguments.
PreparedText prepareText(const ReadBookController::RawText& raw, bool timed, const QString& bookId,
                         const QString& chapterId) {
  // The order matters: signs are computed from the text as it will be stored, so a timed text is
  // reformatted before it is signed, and it is moved out only afterwards.
  QString text = raw.decoded();
  if (timed) text = ListenFormatter::prase(text);
  SectionSignCaches signs = SectionMd5Utils::getSectionSig(text, bookId, chapterId);
  return {std::move(text), std::move(signs)};
}

std::runtime_error failure(const QString& why) { return std::runtime_error(why.toStdString()); }

// Gives the first match, or null if there is none. The pointer leads into `files`, so the list
// must outlive its use.
const ObtainingResourcesResponse* textFile(const QList<ObtainingResourcesResponse>& files) {
  for (const ObtainingResourcesResponse& file : files) {
    if (file.mediaType == kTextFile) return &file;
  }
  return nullptr;
}
}  // namespace

ReadBookController::ReadBookController(QObject* parent) : ReadController(parent) {}

ReadBookController::~ReadBookController() = default;

void ReadBookController::analysisArguments(const QVariantMap& arguments) {
  ReadController::analysisArguments(arguments);
  // The player sends a real number (0.0 for the start): its whole part counts.
  const double past = arguments.value(QStringLiteral("pastQuantity")).toDouble();
  // 12.7 becomes 12; a missing or negative value becomes 0, which means no offset.
  pastQuantity = past > 0 ? static_cast<int>(past) : 0;
  ifFollowAlong = arguments.value(QStringLiteral("ifFollowAlong")).toBool();
}

// A file path wins over the bytes; with neither, the text is empty.
QString ReadBookController::RawText::decoded() const {
  return file.isEmpty() ? QString::fromStdString(utf8) : FileUtils::readAsString(file);
}

// The parameters are taken by value because a coroutine keeps its own copies across a wait,
// whatever becomes of the caller's.
QCoro::Task<ReadBookController::RawText> ReadBookController::readText(ObtainingResourcesResponse file, QString bookId,
                                                                      QString chapterId) {
  const QString url = file.url.value_or(QString());
  if (file.ifDownloaded) {
    // A file on disk is read only from its own chapter's folder.
    if (!QFileInfo(url).isFile()) throw failure(QStringLiteral("downloaded file is gone: ") + url);
    if (!ChapterFolder::holds(ChapterFolder::of(bookId, chapterId), url))
      throw failure(QStringLiteral("not a file of chapter ") + chapterId + QStringLiteral(": ") + url);
    // Just the path is handed back; the disk is read later, in decoded().
    co_return RawText{.file = url};
  }
  if (url.isEmpty()) throw failure(QStringLiteral("the text file has no address"));
  std::string text = co_await ChapterRepository::fetchText(url);
  co_return RawText{.utf8 = std::move(text)};
}

QCoro::Task<bool> ReadBookController::loadChapter(int index, RefreshType type) {
  // Taken before the first wait, so that the later staleness checks can tell this load from one
  // begun after it.
  const quint64 generation = beginLoad(type);
  QPointer<ReadBookController> self(this);
  const std::optional<ChapterFiles> files = co_await obtainFiles(index, generation, type);
  if (!self || !files) co_return false;
  // A copy, since the list may change while the load waits.
  const ChapterInfo chapter = chapterList()[index];
  const QString id = chapter.chapterId.value_or(QString());
  const ObtainingResourcesResponse* file = textFile(files->data);
  RawText text;
  bool local = false;
  if (file) {
    local = file->ifDownloaded;
    // `file` points into `files` and `id` is a local; both live in this coroutine's frame until
    // the read has been awaited, so capturing them without a copy holds.
    QCoro::Task<RawText> reading = RequestOwner::start(this, [this, file, &id] {
      QString book = bookId();
      return readText(*file, std::move(book), id);
    });
    text = co_await std::move(reading);
    if (!self || isStale(generation)) co_return false;
  } else if (files->isSuccess()) {
    throw failure(QStringLiteral("chapter ") + id + QStringLiteral(" has no text file"));
  }
  // A refused chapter without files is shown empty and locked; making it current offers the purchase.
  // Decoding, time marks and paragraph signs take milliseconds for a long
  // chapter: off the interface thread, so that a chapter arriving while the
  // user reads on costs no frame.
  const bool timed = bookTypeOf(book().bookType) == BookType::listeningText;
  // bookId() is asked here, on the calling thread; the worker gets nothing but its own copies.
  OffThread<PreparedText> preparing(
      [text = std::move(text), timed, book = bookId(), id] { return prepareText(text, timed, book, id); });
  co_await preparing.finished();
  PreparedText prepared = preparing.take();
  if (!self || isStale(generation)) co_return false;
  // Nothing is added in these cases, yet the load counts as done.
  if (isListedAlready(index, type) || runsAhead(index, type)) co_return true;
  // The old chapters are dropped only now that the new text is ready; a load that fails or goes
  // stale earlier leaves them in place.
  if (type == RefreshType::refresh) {
    loadIndex = index;
    setCurrentChapterId(index);
    cache.clear();
  }
  // The lock state is read from the list again, not from the copy made before the waits, so a
  // change in the meantime counts.
  auto item = std::make_unique<TextCacheItem>(index, chapter.chapterName.value_or(QString()), id, bookId(),
                                              chapterList()[index].lockIconStatus);
  item->signs = std::move(prepared.signs);
  item->data = std::move(prepared.text);
  item->signInNeeded = refusedForSignIn(*files);
  // The cache takes ownership here; `added` is a borrowed pointer to the same item.
  TextCacheItem* added = cache.add(std::move(item));
  // Counts are asked for after the item is stored and the load does not wait for them. Downloaded
  // files, local books and chapters refused for sign-in get none.
  if (!local && !isLocalBook(bookId()) && !added->signInNeeded) {
    detached(loadSectionComments(id, added->signs.signMapping), QStringLiteral("paragraph comment counts"));
  }
  cache.refresh(true, type);
  co_return true;
}

// The last item held is not enough: at index 2 of 3 items the base class still decides whether
// more chapters follow.
bool ReadBookController::isLast() const { return cache.index + 1 >= cache.size() && ReadController::isLast(); }

QCoro::Task<bool> ReadBookController::skipNext(RefreshType type) {
  if (cache.index + 1 < cache.size()) {
    ++cache.index;
    cache.refresh(false, RefreshType::append);
    co_return true;
  }
  // An append moves the index first, to the place the new item will take: with 3 items, from 2 to
  // 3. If nothing comes, 3 is past the end and goes back to 2 below.
  if (type == RefreshType::append) ++cache.index;
  QPointer<ReadBookController> self(this);
  const bool loaded = co_await ReadController::skipNext(type);
  // Nothing arrived: the place of the item that did not come is given up.
  if (self && cache.index >= cache.size() && cache.size() > 0) cache.index = cache.size() - 1;
  co_return loaded;
}

// Stepping back inside the cache loads nothing; at index 0 the base class takes over.
QCoro::Task<> ReadBookController::skipPre() {
  if (cache.index > 0) {
    --cache.index;
    cache.refresh(false, RefreshType::refresh);
    co_return;
  }
  co_await ReadController::skipPre();
}
