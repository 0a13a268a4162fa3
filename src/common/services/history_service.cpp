#include "common/services/history_service.h"

#include "common/services/storage_service.h"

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
}

void HistoryService::saveChatperReadProcess(const QString& bookId, const QString& chapterId, double position,
                                            ReadingPlace place) {
  StorageService::to().setDobulePrefix(progressKey(bookId, chapterId, place), position);
}

double HistoryService::getChatperReadProcess(const QString& bookId, const QString& chapterId, ReadingPlace place) {
  return StorageService::to().getDobulePrefix(progressKey(bookId, chapterId, place));
}
