/*
 * Gives a chapter row its debug text and its form as a server chapter record.
 */
#include "data/modle/local_chatper.h"

#include "data/entities/book_detail.h"
#include "data/modle/model_text.h"

QString LocalChatper::toString() const {
  using model_text::show;
  // show() has no overload for the enum, so the status prints as its column number: failed gives
  // "4", an empty status "null".
  const std::optional<qint64> statusNumber = status ? std::optional<qint64>(wireValue(*status)) : std::nullopt;
  // The first arg() call fills %1 to %9; the second gives its four values to the lowest places
  // left, %10 to %13.
  return QStringLiteral(
             "LocalChatper(id: %1, chapterId: %2, chatperName: %3, bookId: %4, chapterCover: %5, basePath: %6, "
             "status: %7, num: %8, size: %9, completedSize: %10, completedNum: %11, sort: %12, createTime: %13)")
      .arg(show(id), show(chapterId), show(chatperName), show(bookId), show(chapterCover), show(basePath),
           show(statusNumber), show(num), show(size))
      .arg(show(completedSize), show(completedNum), show(sort), show(createTime));
}

ChapterInfo LocalChatper::convert2Remote() const {
  ChapterInfo info;
  info.bookId = bookId;
  info.chapterId = chapterId;
  info.chapterName = chatperName;
  info.sort = sort;
  info.size = size;
  info.lockIconStatus = ChapterLock::bought;
  return info;
}
