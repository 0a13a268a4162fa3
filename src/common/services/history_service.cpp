/*
 * Keeps current chapters and reading positions through StorageService. The current chapter is
 * stored under the bare book id, a position under a key joined from book, chapter and place.
 * Saving a chapter writes locally and may then report it, while loadHistory writes the service's
 * answer straight to storage and so bypasses the report.
 */
#include "common/services/history_service.h"

#include "common/services/storage_service.h"
#include "common/services/user_service.h"
#include "data/entities/book_type.h"
#include "data/repositories/history_repository.h"
#include "data/repositories/unawaited_post.h"
#include "platform/services.h"

// Book 12, chapter 7, turn 0 and screen 1 give 12'#'7'#turn'0'#screen'1. A position is found again
// only under the identical key, so changing this format loses the saved ones.
QString HistoryService::progressKey(const QString& bookId, const QString& chapterId, ReadingPlace place) {
  QString key = bookId + QLatin1String("'#'") + chapterId;
  if (place.turnDirection) key += QLatin1String("'#turn'") + QString::number(*place.turnDirection);
  if (place.screenDirection) key += QLatin1String("'#screen'") + QString::number(*place.screenDirection);
  return key;
}

QString HistoryService::getCurrentChapterId(const QString& bookId) {
  return StorageService::to().getStringPrefix(bookId);
}

void HistoryService::saveCurrentChapterId(const QString& bookId, const QString& chapterId) {
  StorageService::to().setStringPrefix(bookId, chapterId);
  if (isLocalBook(bookId)) return;
  const UserService* user = platform::Services::tryFind<UserService>();
  if (!user || !user->isLogin()) return;
  answer::requestUnawaited(HistoryRepository::doHistory(bookId, chapterId), QStringLiteral("doHistory"));
}

void HistoryService::saveChatperReadProcess(const QString& bookId, const QString& chapterId, double position,
                                            ReadingPlace place) {
  StorageService::to().setDobulePrefix(progressKey(bookId, chapterId, place), position);
}

double HistoryService::getChatperReadProcess(const QString& bookId, const QString& chapterId, ReadingPlace place) {
  return StorageService::to().getDobulePrefix(progressKey(bookId, chapterId, place));
}

QCoro::Task<> HistoryService::loadHistory() {
  // A failed request throws here, before anything in storage has changed.
  const HistoryBookChapterResponse answer = co_await HistoryRepository::historyBookChapter();
  StorageService& storage = StorageService::to();
  for (const ChapterInfo& chapter : answer.list) {
    // Entries already handled stay stored: if the second of three lacks its book id, only the
    // first is written.
    if (!chapter.bookId || !chapter.chapterId) break;
    storage.setStringPrefix(*chapter.bookId, *chapter.chapterId);
  }
}
