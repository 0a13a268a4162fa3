#pragma once
// Which chapter of each book the user was last in, and how far the user read or
// listened in each chapter, kept in the preferences. Making a chapter of an
// online book current is also reported to the service while signed in.

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// Where a position was taken, for readers that keep several positions per chapter:
// the comic's vertical list (turn 0) in portrait (screen 0) or landscape (screen 1),
// its paged mode (turn 1). Novels and audio give neither.
struct ReadingPlace {
  std::optional<int> turnDirection;
  std::optional<int> screenDirection;
};

class HistoryService {
 public:
  // The key of a position in a chapter, without the preference's own prefix:
  // bookId + "'#'" + chapterId [+ "'#turn'" + n] [+ "'#screen'" + n]. The quotes belong to it.
  static QString progressKey(const QString& bookId, const QString& chapterId, ReadingPlace place = {});

  // The book's current chapter id, "" when none.
  static QString getCurrentChapterId(const QString& bookId);
  // Stores it (not awaited) and, for an online book of a signed-in user, tells the
  // service without waiting for its answer; a failed report is dropped.
  static void saveCurrentChapterId(const QString& bookId, const QString& chapterId);

  // A character offset (novels), milliseconds (audio), pixels or percent (comics); not awaited.
  static void saveChatperReadProcess(const QString& bookId, const QString& chapterId, double position,
                                     ReadingPlace place = {});
  // 0 for a chapter never read.
  static double getChatperReadProcess(const QString& bookId, const QString& chapterId, ReadingPlace place = {});

  // Stores the service's current chapter of each book, reporting nothing back. A chapter
  // without book or chapter id ends the loading there. Throws as the request does.
  static QCoro::Task<> loadHistory();
};
