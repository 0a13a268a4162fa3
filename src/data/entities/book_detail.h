#pragma once
// A book with its chapters and genre tags.

#include "data/entities/chapter_lock.h"
#include "data/entities/wire/record.h"

// A genre tag.
struct StyleType {
  std::optional<QString> styleName;
  std::optional<qint64> styleNo;

  static wire::Decoded<StyleType> fromJson(const wire::Json& json);  // null gives an empty record
  static wire::Decoded<QList<StyleType>> listFromJson(const wire::Json& list);
  wire::Json toJson() const;  // "styleName", "styleNo"

  friend bool operator==(const StyleType&, const StyleType&) = default;
};

struct ChapterInfo {
  std::optional<QString> bookId;
  std::optional<QString> chapterId;
  std::optional<QString> chapterName;
  std::optional<qint64> sort;
  std::optional<qint64> ifFree;  // 0 or empty free, 1 free for members, 2 member price
  std::optional<qint64> price;
  std::optional<qint64> vipPrice;
  std::optional<ChapterLock> lockIconStatus;
  std::optional<qint64> size;           // bytes of the chapter's files
  std::optional<qint64> supportOnline;  // 0: readable only after download
  // Local: among the book's downloaded chapters. No key fills it.
  std::optional<bool> downloaded;

  static wire::Decoded<ChapterInfo> fromJson(const wire::Json& json);  // null gives an empty record
  static wire::Decoded<QList<ChapterInfo>> listFromJson(const wire::Json& list);

  friend bool operator==(const ChapterInfo&, const ChapterInfo&) = default;
};

// Imported books are built with designated initializers of the five fields
// .bookId, .title, .bookCover, .bookType and .turnWay, both lists left empty.
struct BookDetailResponse {
  std::optional<QString> bookId;
  std::optional<QString> title;
  std::optional<QString> bookCover;
  std::optional<QString> bookType;
  std::optional<QString> author;
  QList<StyleType> styles2;
  std::optional<QString> desc;
  std::optional<QString> updateTo;
  std::optional<qint64> price;     // whole book, in coins
  std::optional<qint64> vipPrice;  // whole book, for members
  std::optional<QString> bookStatus;
  std::optional<qint64> turnWay;
  QList<ChapterInfo> chapterInfos;  // in reading order

  static wire::Decoded<BookDetailResponse> fromJson(const wire::Json& json);  // null gives an empty record

  friend bool operator==(const BookDetailResponse&, const BookDetailResponse&) = default;
};
