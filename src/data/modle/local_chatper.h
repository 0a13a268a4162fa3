#pragma once
// A downloaded or imported chapter (table "local_chapter").

#include "data/modle/base_model.h"
#include "data/modle/download_status.h"

struct ChapterInfo;

class LocalChatper : public BaseModel<LocalChatper> {
 public:
  static constexpr char kTableName[] = "local_chapter";
  // The column's number for a row that waits for its payment.
  static constexpr qint64 kAwaitingPayment = wireValue(DownloadStatus::awaitingPayment);

  std::optional<qint64> id;
  std::optional<QString> chapterId;
  std::optional<QString> chatperName;
  std::optional<QString> bookId;
  std::optional<QString> chapterCover;
  std::optional<QString> basePath;  // the files lie in basePath/bookId/chapterId
  std::optional<DownloadStatus> status;
  std::optional<qint64> size;
  std::optional<qint64> num;
  std::optional<qint64> completedSize;
  std::optional<qint64> completedNum;
  std::optional<qint64> sort;
  std::optional<qint64> createTime;
  // Why the chapter's last run failed ("" once a run ends well), kept for the records.
  std::optional<QString> failure;
  // Local, never stored: the user cancelled this chapter; queued work skips it.
  bool cancelled = false;

  static constexpr auto fields() {
    return std::tuple{column("id", &LocalChatper::id),
                      column("chapter_id", &LocalChatper::chapterId),
                      column("chatper_name", &LocalChatper::chatperName),
                      column("book_id", &LocalChatper::bookId),
                      column("chapter_cover", &LocalChatper::chapterCover),
                      column("base_path", &LocalChatper::basePath),
                      column("status", &LocalChatper::status),
                      column("num", &LocalChatper::num),
                      column("size", &LocalChatper::size),
                      column("completed_size", &LocalChatper::completedSize),
                      column("completed_num", &LocalChatper::completedNum),
                      column("sort", &LocalChatper::sort),
                      column("create_time", &LocalChatper::createTime),
                      column("failure", &LocalChatper::failure)};
  }

  // The chapter as the server's chapter record, owned, so that a
  // downloaded or imported chapter never shows as locked.
  ChapterInfo convert2Remote() const;

  QString toString() const;
};
