#pragma once
// The catalogue's queries (classification, shelf, recommendation, search,
// history) and their small answers.

#include "data/entities/book_detail.h"
#include "data/entities/wire/record.h"

struct ClassPageRequest {
  std::optional<qint64> pageSize;
  std::optional<qint64> pageNum;    // from 1
  std::optional<QString> isFinish;  // Dict keys of the filter rows
  std::optional<QString> areaType;
  std::optional<QString> styleNo;
  std::optional<QString> bookType;
  std::optional<QString> gender;

  // "order" and "isFree" are never set and always written as null.
  wire::Json toJson() const;
};

struct ClassPageByBookIdsRequest {
  std::optional<QStringList> bookIds;

  wire::Json toJson() const;  // "bookIds"
};

struct RecommendByBookidRequest {
  qint64 pageSize = 0;
  qint64 pageNum = 0;
  std::optional<QString> bookId;
  std::optional<QString> bookType;

  wire::Json toJson() const;  // "pageSize", "pageNum", "bookId", "bookType"
  QString toString() const;
};

struct SearchRequest {
  std::optional<qint64> pageSize;
  std::optional<qint64> pageNum;
  std::optional<QString> keyWord;  // the caller puts it in AES-encrypted, never in clear

  wire::Json toJson() const;  // "pageSize", "pageNum", "keyWord"
};

// Paging of the shelf; never sent, the shelf pages its own book ids by pageNum.
struct CollectsRequest {
  std::optional<qint64> pageSize;
  std::optional<qint64> pageNum;

  wire::Json toJson() const;  // "pageSize", "pageNum"
};

struct HistoryRequest {
  std::optional<qint64> pageSize;
  std::optional<qint64> pageNum;

  wire::Json toJson() const;  // "pageSize", "pageNum"
};

struct HotWordResponse {
  QStringList hotWords;  // required

  static wire::Decoded<HotWordResponse> fromJson(const wire::Json& json);  // fails on null

  friend bool operator==(const HotWordResponse&, const HotWordResponse&) = default;
};

// The last-read chapter of each book: its bookId and chapterId.
struct HistoryBookChapterResponse {
  QList<ChapterInfo> list;

  static wire::Decoded<HistoryBookChapterResponse> fromJson(const wire::Json& json);  // null gives an empty record

  friend bool operator==(const HistoryBookChapterResponse&, const HistoryBookChapterResponse&) = default;
};
