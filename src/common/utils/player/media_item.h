#pragma once
// What plays, as the handlers publish it: one chapter of a book.

#include "data/entities/book_type.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>

struct MediaItem {
  QString id;  // the chapter id
  QString title;
  QString album;
  QString artist;
  QUrl artUri;
  bool playable = true;
  std::optional<qint64> durationMs;
  // "bookCover", "bookId", "bookType" as texts; "data": the text to follow, when any.
  QVariantMap extras;

  QString bookId() const { return extras.value(QStringLiteral("bookId")).toString(); }
  std::optional<BookType> bookType() const { return bookTypeOf(extras.value(QStringLiteral("bookType")).toString()); }
  QString bookCover() const { return extras.value(QStringLiteral("bookCover")).toString(); }

  friend bool operator==(const MediaItem&, const MediaItem&) = default;
};

// From a play item {"bookId", "author", "bookName", "bookCover", "bookType", "chapterId",
// "chapterName"[, "data"]}.
MediaItem mapToMediaItem(const QVariantMap& item);
