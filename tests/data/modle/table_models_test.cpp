/*
 * Checks how the local table models move between database rows, their own fields and the server's
 * records. Rows are built in memory, so no database is opened: toDatabase() is judged by the
 * columns it yields, and fromDatabase() by the fields it fills or the DatabaseError it throws. The
 * last test follows local rows into the record types used for remote content, comparing complete
 * records so that an unexpected extra field is noticed too.
 */
#include "data/entities/book_detail.h"
#include "data/entities/class_page.h"
#include "data/entities/obtaining_resources.h"
#include "data/modle/downlod_book_view_modle.h"
#include "data/modle/interface_cache.h"
#include "data/modle/local_book.h"
#include "data/modle/local_chatper.h"
#include "data/modle/local_message_body.h"
#include "data/modle/local_message_subject.h"
#include "data/modle/local_resources.h"

#include <gtest/gtest.h>

#include <QDir>

#include <sqlite3.h>

namespace {

// Keeps the column names and their order but drops the values, which is what the tests of
// toDatabase() compare.
std::vector<std::string> columnsOf(const DbFields& fields) {
  std::vector<std::string> out;
  for (const DbField& f : fields) out.emplace_back(f.column);
  return out;
}

// Builds a row by hand. Names and values are matched by position, so both lists must have the same
// length.
DbRow row(std::vector<std::string> names, std::vector<DbValue> values) {
  return DbRow(std::make_shared<const std::vector<std::string>>(std::move(names)), std::move(values));
}

}  // namespace

TEST(TableModels, ToDatabaseHoldsTheSetFieldsOnlyInTheModelsOrder) {
  EXPECT_EQ(columnsOf(LocalChatper{.bookId = QStringLiteral("b1")}.toDatabase()), std::vector<std::string>{"book_id"});
  EXPECT_TRUE(LocalChatper{}.toDatabase().empty());

  // The cancelled flag lives in memory only. The state that survives is the status, which is why
  // both are set here and one column comes out.
  const LocalChatper cancelled{.status = DownloadStatus::cancelled, .cancelled = true};
  EXPECT_EQ(columnsOf(cancelled.toDatabase()), std::vector<std::string>{"status"}) << "the local flag is never stored";

  // A null QString still counts, because the optional around it holds a value. Only an optional
  // without a value is left out.
  EXPECT_EQ(columnsOf(InterfaceCache{.key = QString(), .param = QStringLiteral("{}")}.toDatabase()),
            (std::vector<std::string>{"key", "param"}))
      << "an empty text counts as set";

  // The output follows the order toDatabase() uses, not that of the struct: designated
  // initialisers must follow declaration order, so subject is declared before title, yet title
  // comes out first.
  const LocalMessageSubject subject{
      .id = 1, .subject = QStringLiteral("s"), .title = QStringLiteral("t"), .unreadNum = 2};
  EXPECT_EQ(columnsOf(subject.toDatabase()), (std::vector<std::string>{"id", "title", "subject", "unread_num"}));

  // The same holds here: width is declared before encType but is written after it.
  const LocalResources file{.width = 3, .encType = 1};
  EXPECT_EQ(columnsOf(file.toDatabase()), (std::vector<std::string>{"enc_type", "width"}));

  // These counts fail when a column is added or dropped, a reminder to update the code that reads
  // and writes the model as well.
  EXPECT_EQ(LocalChatper::columns().size(), 14u);  // with the reason of a failed run
  EXPECT_EQ(LocalResources::columns().size(), 11u);
  EXPECT_EQ(LocalMessageBody::columns().size(), 12u);
  EXPECT_EQ(LocalBook::tableName(), QStringLiteral("local_book"));
  EXPECT_EQ(LocalChatper::tableName(), QStringLiteral("local_chapter"));
  EXPECT_EQ(LocalMessageSubject::tableName(), QStringLiteral("message_subject"));
}

TEST(TableModels, RowsReadBackColumnByColumn) {
  // The first row has a column the model does not know, which is ignored. The second has a NULL,
  // and the third was read with the id alone.
  const DbRows rows = {
      row({"id", "book_id", "status", "extra"}, {qint64(1), QStringLiteral("b"), qint64(3), qint64(9)}),
      row({"id", "book_id"}, {qint64(2), std::monostate{}}), row({"id"}, {qint64(3)})};
  const std::vector<LocalChatper> chapters = LocalChatper::fromDatabaseList(rows);
  ASSERT_EQ(chapters.size(), 3u);
  EXPECT_EQ(chapters[0].bookId, QStringLiteral("b"));
  // The stored number 3 comes back as the enum value done.
  EXPECT_EQ(chapters[0].status, DownloadStatus::done);
  EXPECT_FALSE(chapters[0].cancelled);
  EXPECT_FALSE(chapters[1].bookId.has_value()) << "NULL reads as empty";
  EXPECT_EQ(chapters[2].id, 3);
  EXPECT_FALSE(chapters[2].basePath.has_value()) << "a column not read stays empty";
  EXPECT_TRUE(LocalChatper::fromDatabaseList({}).empty());
}

// Values are not converted, not even where it would be easy: "12" is refused for an integer and
// 1.5 is not cut down to 1. A silent conversion would hide a damaged or mismatched table.
TEST(TableModels, AValueOfTheWrongTypeFailsTheRead) {
  // Returns the code of the error thrown, or 0 when the row is read. The record itself is dropped,
  // since only the outcome matters.
  const auto code = [](const DbRow& r) {
    try {
      LocalResources::fromDatabase(r);
    } catch (const DatabaseError& e) {
      return e.code();
    }
    return 0;
  };
  EXPECT_EQ(code(row({"width"}, {QStringLiteral("12")})), SQLITE_MISMATCH) << "text in an integer column";
  EXPECT_EQ(code(row({"file_name"}, {qint64(12)})), SQLITE_MISMATCH) << "a number in a text column";
  EXPECT_EQ(code(row({"width"}, {1.5})), SQLITE_MISMATCH) << "a real is not an integer";
  EXPECT_EQ(code(row({"width", "file_name"}, {qint64(12), QStringLiteral("a.jpg")})), 0);

  const DownlodBookViewModle none =
      DownlodBookViewModle::fromDatabase(row({"size", "count"}, {std::monostate{}, qint64(0)}));
  // A count of 0 and a size of NULL must stay distinct: the first is a value, the second reads as
  // empty. selected has no column in this row and keeps its default.
  EXPECT_EQ(none.count, 0);
  EXPECT_FALSE(none.size.has_value());
  EXPECT_FALSE(none.selected);
  EXPECT_THROW(DownlodBookViewModle::fromDatabase(row({"size", "count"}, {QStringLiteral("1"), qint64(0)})),
               DatabaseError);
}

TEST(TableModels, DebugTexts) {
  // The parentheses around the braced initialiser keep its commas from splitting the macro's
  // arguments.
  EXPECT_EQ(InterfaceCache({.id = 1, .key = QStringLiteral("portal/classPage"), .expirTime = 5}).toString(),
            QStringLiteral("InterfaceCache{id: 1, key: portal/classPage, param: null, body: null, expirTime: 5, "
                           "createTime: null}"));
  // The status prints as its stored number, 3 for done. The text has 13 fields against 14 columns,
  // and the cancelled flag is not shown either.
  EXPECT_EQ(LocalChatper({.chapterId = QStringLiteral("c"), .status = DownloadStatus::done}).toString(),
            QStringLiteral("LocalChatper(id: null, chapterId: c, chatperName: null, bookId: null, chapterCover: null, "
                           "basePath: null, status: 3, num: null, size: null, completedSize: null, completedNum: null, "
                           "sort: null, createTime: null)"));
}

TEST(TableModels, LocalRowsConvertToTheServersRecords) {
  const LocalBook book{.id = 4,
                       .bookId = QStringLiteral("i_book_2_20240102030405"),
                       .bookName = QStringLiteral("a.txt"),
                       .bookCover = QStringLiteral("/d/import/cover.png"),
                       .bookType = QStringLiteral("2"),
                       .turnWay = 1,
                       .remote = 0,
                       .createTime = 9};
  // The expected card is filled by hand with the four fields that carry over. turnWay, remote and
  // createTime have no counterpart in it.
  ClassPage card;
  card.cover = book.bookCover;
  card.bookId = book.bookId;
  card.title = book.bookName;
  card.bookType = book.bookType;
  EXPECT_EQ(book.convert2ClassPage(), card) << "every other field empty";

  BookDetailResponse detail;
  detail.bookId = book.bookId;
  detail.title = book.bookName;
  detail.bookCover = book.bookCover;
  detail.bookType = book.bookType;
  // Unlike the card, the detail record does take over turnWay.
  detail.turnWay = 1;
  EXPECT_EQ(book.convert2BookDetailResponse(), detail) << "both lists empty";

  const LocalChatper chapter{.chapterId = QStringLiteral("c1"),
                             .chatperName = QStringLiteral("第一章"),
                             .bookId = QStringLiteral("b1"),
                             .basePath = QStringLiteral("/d/comic"),
                             .status = DownloadStatus::done,
                             .size = 2048,
                             .sort = 5};
  ChapterInfo info;
  info.bookId = QStringLiteral("b1");
  info.chapterId = QStringLiteral("c1");
  info.chapterName = QStringLiteral("第一章");
  info.sort = 5;
  info.size = 2048;
  // A downloaded chapter counts as bought whatever its row says, so isLocked() is false for it.
  // The default row below shows that this does not depend on the status.
  info.lockIconStatus = ChapterLock::bought;
  EXPECT_EQ(chapter.convert2Remote(), info);
  EXPECT_EQ(LocalChatper{}.convert2Remote().lockIconStatus, ChapterLock::bought) << "never locked";

  // The row stores a bare file name, so the caller has to supply the directory, and the url
  // becomes the joined path /d/comic/b1/c1/001.jpg.
  const QString dir = QStringLiteral("/d/comic/b1/c1");
  const LocalResources page{
      .fileName = QStringLiteral("001.jpg"), .sort = 1, .size = 300, .mediaType = 0, .encType = 1};
  const ObtainingResourcesResponse file = page.convert2Remote(dir);
  EXPECT_EQ(file.url, QDir(dir).filePath(QStringLiteral("001.jpg")));
  EXPECT_EQ(file.fileName, QStringLiteral("001.jpg"));
  EXPECT_EQ(file.sort, 1);
  EXPECT_EQ(file.size, 300);
  EXPECT_EQ(file.mediaType, 0);
  EXPECT_EQ(file.encType, 1);
  // The target holds plain numbers here, so an unknown width can no longer be told from a width of
  // 0 after the conversion.
  EXPECT_EQ(file.width, 0) << "an empty width becomes 0";
  EXPECT_EQ(file.height, 0);
  EXPECT_TRUE(file.ifDownloaded);
  // A width that is set passes through unchanged; the 0 above is only the fallback.
  EXPECT_EQ((LocalResources{.width = 640, .height = 480}.convert2Remote(dir).width), 640);
}
