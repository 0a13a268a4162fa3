#include "data/modle/downlod_book_view_modle.h"
#include "data/modle/interface_cache.h"
#include "data/modle/local_book.h"
#include "data/modle/local_chatper.h"
#include "data/modle/local_message_body.h"
#include "data/modle/local_message_subject.h"
#include "data/modle/local_resources.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

std::vector<std::string> columnsOf(const DbFields& fields) {
  std::vector<std::string> out;
  for (const DbField& f : fields) out.emplace_back(f.column);
  return out;
}

DbRow row(std::vector<std::string> names, std::vector<DbValue> values) {
  return DbRow(std::make_shared<const std::vector<std::string>>(std::move(names)), std::move(values));
}

}  // namespace

TEST(TableModels, ToDatabaseHoldsTheSetFieldsOnlyInTheModelsOrder) {
  EXPECT_EQ(columnsOf(LocalChatper{.bookId = QStringLiteral("b1")}.toDatabase()), std::vector<std::string>{"book_id"});
  EXPECT_TRUE(LocalChatper{}.toDatabase().empty());

  const LocalChatper cancelled{.status = -1, .cancelled = true};
  EXPECT_EQ(columnsOf(cancelled.toDatabase()), std::vector<std::string>{"status"}) << "the local flag is never stored";

  EXPECT_EQ(columnsOf(InterfaceCache{.key = QString(), .param = QStringLiteral("{}")}.toDatabase()),
            (std::vector<std::string>{"key", "param"}))
      << "an empty text counts as set";

  const LocalMessageSubject subject{
      .id = 1, .subject = QStringLiteral("s"), .title = QStringLiteral("t"), .unreadNum = 2};
  EXPECT_EQ(columnsOf(subject.toDatabase()), (std::vector<std::string>{"id", "title", "subject", "unread_num"}));

  const LocalResources file{.width = 3, .encType = 1};
  EXPECT_EQ(columnsOf(file.toDatabase()), (std::vector<std::string>{"enc_type", "width"}));

  EXPECT_EQ(LocalChatper::columns().size(), 13u);
  EXPECT_EQ(LocalResources::columns().size(), 11u);
  EXPECT_EQ(LocalMessageBody::columns().size(), 12u);
  EXPECT_EQ(LocalBook::tableName(), QStringLiteral("local_book"));
  EXPECT_EQ(LocalChatper::tableName(), QStringLiteral("local_chapter"));
  EXPECT_EQ(LocalMessageSubject::tableName(), QStringLiteral("message_subject"));
}

TEST(TableModels, RowsReadBackColumnByColumn) {
  const DbRows rows = {
      row({"id", "book_id", "status", "extra"}, {qint64(1), QStringLiteral("b"), qint64(3), qint64(9)}),
      row({"id", "book_id"}, {qint64(2), std::monostate{}}), row({"id"}, {qint64(3)})};
  const std::vector<LocalChatper> chapters = LocalChatper::fromDatabaseList(rows);
  ASSERT_EQ(chapters.size(), 3u);
  EXPECT_EQ(chapters[0].bookId, QStringLiteral("b"));
  EXPECT_EQ(chapters[0].status, 3);
  EXPECT_FALSE(chapters[0].cancelled);
  EXPECT_FALSE(chapters[1].bookId.has_value()) << "NULL reads as empty";
  EXPECT_EQ(chapters[2].id, 3);
  EXPECT_FALSE(chapters[2].basePath.has_value()) << "a column not read stays empty";
  EXPECT_TRUE(LocalChatper::fromDatabaseList({}).empty());
}

TEST(TableModels, AValueOfTheWrongTypeFailsTheRead) {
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
  EXPECT_EQ(none.count, 0);
  EXPECT_FALSE(none.size.has_value());
  EXPECT_FALSE(none.selected);
  EXPECT_THROW(DownlodBookViewModle::fromDatabase(row({"size", "count"}, {QStringLiteral("1"), qint64(0)})),
               DatabaseError);
}

TEST(TableModels, DebugTexts) {
  EXPECT_EQ(InterfaceCache({.id = 1, .key = QStringLiteral("portal/classPage"), .expirTime = 5}).toString(),
            QStringLiteral("InterfaceCache{id: 1, key: portal/classPage, param: null, body: null, expirTime: 5, "
                           "createTime: null}"));
  EXPECT_EQ(LocalChatper({.chapterId = QStringLiteral("c"), .status = 3}).toString(),
            QStringLiteral("LocalChatper(id: null, chapterId: c, chatperName: null, bookId: null, chapterCover: null, "
                           "basePath: null, status: 3, num: null, size: null, completedSize: null, completedNum: null, "
                           "sort: null, createTime: null)"));
}
