/*
 * Loads a comic chapter into the page cache. loadChapter obtains the chapter's files, builds a
 * cache item from them and only then changes what the reader shows, checking after each wait that
 * the controller still exists and, before it adds the item, that no newer load has replaced this
 * one. Chapter signs are made once and shared with the comment count request.
 */
#include "pages/comic/controller/comic_read_controller.h"

#include "common/utils/file/chapter_folder.h"
#include "common/utils/section/section_md5.h"
#include "common/utils/tools/detached.h"
#include "data/entities/book_type.h"
#include "pages/comic/list/comic_cache_item_factory.h"
#include "pages/comic/list/comic_cache_items.h"

#include <QPointer>

ComicReadController::~ComicReadController() { cache_.clear(); }

void ComicReadController::analysisArguments(const QVariantMap& arguments) {
  ReadController::analysisArguments(arguments);
  const QVariant way = arguments.value(QStringLiteral("turnWay"));
  bool ok = false;
  // A missing, null or non-numeric turnWay becomes -1.
  const int value = way.isValid() && !way.isNull() ? way.toInt(&ok) : -1;
  turnWay = ok ? value : -1;
}

bool ComicReadController::isLocalBook() const { return ::isLocalBook(bookId()); }

SectionSignPtr ComicReadController::findIfNeedInitSing(const QString& bookId, const QString& chapterId) {
  const QString key = SectionMd5Utils::getChapterSing(bookId, chapterId);
  if (const SectionSignPtr* found = signs.find(key)) return *found;
  SectionSignPtr sign = SectionMd5Utils::initChapter(bookId, chapterId);
  signs.insert(key, sign);
  return sign;
}

QCoro::Task<bool> ComicReadController::loadChapter(int index, RefreshType type) {
  const quint64 generation = beginLoad(type);
  // Becomes null if the controller is destroyed during a wait, so it is tested before any member
  // is touched again.
  QPointer<ComicReadController> self(this);
  std::optional<ChapterFiles> files = co_await obtainFiles(index, generation, type);
  if (!self || !files) co_return false;
  const ChapterInfo chapter = chapterList().value(index);
  const QString id = chapter.chapterId.value_or(QString());
  bool downloaded = false;
  // One downloaded file is enough for the chapter's folder to be passed on.
  for (const auto& f : files->data) downloaded = downloaded || f.ifDownloaded;
  const QString folder = downloaded ? ChapterFolder::of(bookId(), id) : QString();
  // Made before the chapter becomes current: one that cannot be made (a PDF that
  // does not open) leaves the reader on the chapter it shows.
  const bool signIn = refusedForSignIn(*files);
  std::unique_ptr<CacheItem> item;
  if (signIn) {
    // No pages: its lock face stands at its place.
    item = std::make_unique<ImageCacheItem>(index, chapter.chapterName.value_or(QString()), id, bookId(),
                                            chapter.lockIconStatus);
    item->signInNeeded = true;
  } else {
    item = co_await ComicCacheItemFactory::create(index, chapter, files->data, folder);
  }
  if (!self || isStale(generation)) co_return false;
  // The chapter may have been listed during the waits; the new item is then dropped and the load
  // still counts as done.
  if (isListedAlready(index, type) || runsAhead(index, type)) co_return true;
  // A refresh replaces the whole list, and clearing it this late keeps the old pages up if an
  // earlier step fails.
  if (type == RefreshType::refresh) {
    loadIndex = index;
    setCurrentChapterId(index);
    cache_.clear();
  }
  cache_.add(std::move(item));
  if (!isLocalBook() && !signIn) {
    // Called for its side effect: the chapter's sign is in `signs` before that is passed to the
    // request below, which is not awaited.
    findIfNeedInitSing(bookId(), id);
    detached(loadSectionComments(id, signs), QStringLiteral("chapter comment count"));
  }
  cache_.refresh(true, type);
  co_return true;
}
