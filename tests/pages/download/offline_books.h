#pragma once
// The book of the "/download" tests: `chapters` chapters c0.. at 10 coins (4 for
// members), the first two bought and the others locked; the whole book at `price`.

#include "data/entities/book_detail.h"

namespace offline_testing {

inline BookDetailResponse bookOf(int chapters, qint64 price = 0, QString status = "0") {
  BookDetailResponse book{.bookId = "b1", .title = "书", .bookType = "1", .turnWay = 1};
  book.price = price;
  book.vipPrice = price / 2;
  book.bookStatus = status;
  for (int i = 0; i < chapters; ++i)
    book.chapterInfos << ChapterInfo{.bookId = "b1",
                                     .chapterId = QStringLiteral("c%1").arg(i),
                                     .sort = i + 1,
                                     .price = 10,
                                     .vipPrice = 4,
                                     .lockIconStatus = i >= 2 ? ChapterLock::mustBeBought : ChapterLock::bought};
  return book;
}

}  // namespace offline_testing
