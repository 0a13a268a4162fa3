/*
 * Runs the database service against a real SQLite file in a temporary folder and checks both what
 * it returns and what the file then holds. The fixture opens the database before a test and closes
 * it after, while the condition tests need no file at all. Models carry optional fields: the ones
 * that are set become the conditions of a query or the columns of a write, and rows come back as
 * models of the same kind. LocalDatabase holds the one open database that the service's statements
 * run on, so a test that wants another file closes the first one before init. Where a file must
 * exist before init sees it, or must be read after init failed, the tests use SQLite directly.
 */
#include "data/service/database/database_service.h"
#include "data/modle/downlod_book_view_modle.h"
#include "data/modle/interface_cache.h"
#include "data/modle/local_book.h"
#include "data/modle/local_chatper.h"
#include "data/modle/local_message_body.h"
#include "data/modle/local_message_subject.h"
#include "data/modle/local_resources.h"
#include "data/service/database/local_database.h"
#include "support/async.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>

using testing_support::await;

namespace {

// Each test gets its own object from GoogleTest and so its own folder and file. The order of the
// two fields matters: path is built from dir, so dir has to be declared first. The folder goes
// away with the object, after TearDown has closed the database in it.
class DatabaseTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString path = dir.path() + QStringLiteral("/databases/my_database.db");
  // The "databases" folder does not exist yet at this point; init has to make it along with the
  // file.
  void SetUp() override { await(LocalDatabase::init(path)); }
  // Also runs after a test that closed the database and whose next init threw, so close has to
  // bear being called then.
  void TearDown() override { await(LocalDatabase::close()); }

  // Sets basePath because that column is NOT NULL without a default: a chapter without it cannot
  // be inserted. The status is a plain number so that a loop counter can serve as one; left out,
  // it is 0, which is DownloadStatus::waiting.
  static LocalChatper chapter(const QString& bookId, const QString& chapterId, qint64 status = 0) {
    return {.chapterId = chapterId,
            .bookId = bookId,
            .basePath = QStringLiteral("/d/comic"),
            .status = static_cast<DownloadStatus>(status)};
  }
  // Name and size follow from sort, so a row can be recognised by any of them: sort 7 gives
  // "7.jpg" and size 107. The book is "b1" for all of them.
  static LocalResources file(const QString& chapterId, qint64 sort) {
    return {.chapterId = chapterId,
            .bookId = QStringLiteral("b1"),
            .fileName = QStringLiteral("%1.jpg").arg(sort),
            .sort = sort,
            .size = 100 + sort};
  }
  // Turns the outcome of a task into a number to compare: the code of the DatabaseError it threw,
  // or SQLITE_OK when it finished. An exception of another type passes through and fails the test.
  static int codeOf(QCoro::Task<qint64>&& task) {
    try {
      await(std::move(task));
    } catch (const DatabaseError& e) {
      return e.code();
    }
    return SQLITE_OK;
  }
  static std::vector<DbRows> pragma(const char* name, const std::vector<std::string>& tables) {
    std::vector<DbRows> out;
    for (const std::string& t : tables)
      out.push_back(await(DatabaseService::rawQuery(std::string("PRAGMA ") + name + "(\"" + t + "\")")));
    return out;
  }
};

// Holds a table against the model M in both directions. The loop checks the constraints and
// defaults of each column the table has; the comparison of sorted names at the end finds a column
// that only the table or only the model knows.
template <typename M>
void expectColumnsOf(const char* table) {
  const DbRows info = await(DatabaseService::rawQuery(std::string("PRAGMA table_info(\"") + table + "\")"));
  std::vector<std::string> columns;
  for (const DbRow& r : info) {
    const QString name = *r.text("name");
    columns.push_back(name.toStdString());
    EXPECT_EQ(r.integer("notnull"), 1) << table << "." << name.toStdString();
    // pk is 0 for a column outside the primary key and otherwise its place in the key, counted
    // from 1, so 1 on id alone means a key of that single column.
    const bool pk = r.integer("pk") == 1;
    EXPECT_EQ(pk, name == QLatin1String("id")) << table << "." << name.toStdString();
    // The id gets its value from SQLite and has no default to check. Its name is already in
    // columns, so it still takes part in the comparison with the model.
    if (pk) {
      EXPECT_EQ(r.text("type")->toLower(), QStringLiteral("integer"));
      continue;
    }
    const QString type = r.text("type")->toLower();
    // dflt_value is the default as SQL text, not its value: an empty text default arrives as two
    // quote characters and a zero as the character 0. A column without a default gives NULL, here
    // an empty optional.
    const std::optional<QString> fallback = r.text("dflt_value");
    // Leaving base_path out of an insert has to fail rather than store an empty path; a default
    // here would hide the omission.
    if (name == QLatin1String("base_path")) {
      EXPECT_FALSE(fallback.has_value()) << "base_path has no default";
    } else if (name == QLatin1String("remote")) {
      EXPECT_EQ(fallback, QStringLiteral("1"));
    } else {
      EXPECT_EQ(fallback, type == QLatin1String("text") ? QStringLiteral("''") : QStringLiteral("0"))
          << table << "." << name.toStdString();
    }
  }
  // columns() is called once for each end of the range, so it must hand out the same container
  // both times. Both lists are sorted because only the set of names matters: a column added to an
  // older file stands last in its table, wherever the model puts it.
  std::vector<std::string> model(M::columns().begin(), M::columns().end());
  std::sort(columns.begin(), columns.end());
  std::sort(model.begin(), model.end());
  EXPECT_EQ(columns, model) << table;
}

}  // namespace

// Checks tables, columns and indexes of a file that init has just made, so a change to the schema
// or to a model's columns has to be made here as well.
TEST_F(DatabaseTest, TheSchemaIsCreatedWholeAtVersionOne) {
  const DbRows version = await(DatabaseService::rawQuery("PRAGMA user_version"));
  EXPECT_EQ(version.front().integer("user_version"), 1);
  // Rowid order in sqlite_master is the order of creation here. The name filter drops SQLite's own
  // tables, such as the sqlite_sequence it keeps for AUTOINCREMENT.
  const DbRows tables = await(DatabaseService::rawQuery(
      "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid"));
  std::vector<QString> names;
  for (const DbRow& r : tables) names.push_back(*r.text("name"));
  EXPECT_EQ(names, (std::vector<QString>{"interface_cache", "local_book", "local_chapter", "local_resources",
                                         "message_subject", "message_body"}));
  expectColumnsOf<InterfaceCache>("interface_cache");
  expectColumnsOf<LocalBook>("local_book");
  expectColumnsOf<LocalChatper>("local_chapter");
  expectColumnsOf<LocalResources>("local_resources");
  expectColumnsOf<LocalMessageSubject>("message_subject");
  expectColumnsOf<LocalMessageBody>("message_body");

  struct Index {
    QString name, table, columns;
    qint64 unique;
  };
  // The join gives one row for each column of an index and group_concat folds them into one text:
  // un_idx yields key and param, which become "key,param". Indexes that SQLite makes by itself for
  // a constraint have no sql text and are left out. Uniqueness is known only to the table's index
  // list, hence the inner select.
  const DbRows indexes = await(DatabaseService::rawQuery(
      "SELECT m.name AS name, m.tbl_name AS tbl, group_concat(i.name, ',') AS cols, "
      "(SELECT \"unique\" FROM pragma_index_list(m.tbl_name) l WHERE l.name = m.name) AS uniq "
      "FROM sqlite_master m, pragma_index_info(m.name) i WHERE m.type = 'index' AND m.sql IS NOT NULL "
      "GROUP BY m.name ORDER BY m.rowid"));
  std::vector<std::tuple<QString, QString, QString, qint64>> found;
  for (const DbRow& r : indexes)
    found.emplace_back(*r.text("name"), *r.text("tbl"), *r.text("cols"), *r.integer("uniq"));
  // The two unique indexes decide which inserts replace a row: the same key and param in
  // interface_cache, the same book_id in local_book. The others must stay non-unique, since many
  // files share one chapter and book.
  const std::vector<std::tuple<QString, QString, QString, qint64>> expected = {
      {"un_idx", "interface_cache", "key,param", 1},
      {"a_idx", "local_book", "book_id", 1},
      {"c_idx", "local_chapter", "chapter_id,book_id", 0},
      {"r_idx", "local_resources", "chapter_id,book_id", 0},
      {"mb_idx", "message_body", "message_id", 0}};
  EXPECT_EQ(found, expected);
}

// The row is still there after a second init on the same path, so opening neither makes the tables
// anew nor empties them.
TEST_F(DatabaseTest, AnExistingFileIsOpenedAsItIs) {
  await(DatabaseService::insert(LocalBook{.bookId = QStringLiteral("b1")}));
  await(LocalDatabase::close());
  await(LocalDatabase::init(path));
  EXPECT_EQ(await(DatabaseService::count(LocalBook{})), 1);
}

// A file made before chapters kept the reason of their failure gets the column and
// keeps its rows.
TEST_F(DatabaseTest, AFileOfTheFirstSchemaGetsTheLaterColumnsAndKeepsItsRows) {
  // The fixture's database is closed first because the service works on one open database at a
  // time.
  await(LocalDatabase::close());
  const QString earlier = dir.path() + QStringLiteral("/earlier.db");
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(earlier.toUtf8().constData(), &db), SQLITE_OK);
    // This table lacks the failure column, yet the file says version 1, the same number a new
    // database carries. The version alone therefore cannot tell init that a column is missing.
    const char* made =
        R"(CREATE TABLE "local_chapter" ("id" integer NOT NULL PRIMARY KEY AUTOINCREMENT, )"
        R"("chapter_id" text NOT NULL DEFAULT '', "chatper_name" text NOT NULL DEFAULT '', )"
        R"("chapter_cover" text NOT NULL DEFAULT '', "book_id" text NOT NULL DEFAULT '', "base_path" text NOT NULL, )"
        R"("status" integer NOT NULL DEFAULT 0, "num" integer NOT NULL DEFAULT 0, "size" integer NOT NULL DEFAULT 0, )"
        R"("completed_size" integer NOT NULL DEFAULT 0, "completed_num" integer NOT NULL DEFAULT 0, )"
        R"("sort" integer NOT NULL DEFAULT 0, "create_time" integer NOT NULL DEFAULT 0);)"
        R"(INSERT INTO "local_chapter" ("chapter_id", "book_id", "base_path", "status") VALUES ('c1', 'b1', '/d', 4);)"
        R"(PRAGMA user_version = 1;)";
    ASSERT_EQ(sqlite3_exec(db, made, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  await(LocalDatabase::init(earlier));
  const std::optional<LocalChatper> kept =
      await(DatabaseService::selectOne(LocalChatper{.chapterId = QStringLiteral("c1")}));
  ASSERT_TRUE(kept);
  // The 4 written by the raw insert reads back as failed, so the numbers behind DownloadStatus are
  // part of the file format and must not be reordered.
  EXPECT_EQ(kept->status, DownloadStatus::failed);
  // failure is an optional, and an empty optional is not equal to a QString. The old row must
  // therefore have received an empty text from the new column, not NULL.
  EXPECT_EQ(kept->failure, QString());
  await(DatabaseService::update(LocalChatper{.chapterId = QStringLiteral("c1")},
                                LocalChatper{.failure = QStringLiteral("不是 EPUB")}));
  // The second init meets a file that already has the column. It must not add it again, which
  // SQLite would refuse as a duplicate, and the text written before must survive.
  await(LocalDatabase::close());
  await(LocalDatabase::init(earlier));
  EXPECT_EQ(await(DatabaseService::selectOne(LocalChatper{.chapterId = QStringLiteral("c1")}))->failure,
            QStringLiteral("不是 EPUB"));
}

// Making the schema is all or nothing. The file made here has user_version 0, as SQLite starts it,
// and already holds a local_resources table. In the order of creation three tables come before
// that one, so the failure strikes when part of the schema is made.
TEST_F(DatabaseTest, AFailedCreationLeavesNothingHalfMade) {
  await(LocalDatabase::close());
  const QString other = dir.path() + QStringLiteral("/other.db");
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE \"local_resources\" (x)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  EXPECT_THROW(await(LocalDatabase::init(other)), DatabaseError) << "a table of that name is in the way";
  // Read through SQLite itself, since the failed init leaves the service no database to ask.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(other.toUtf8().constData(), &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &s, nullptr);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  // The 1 is the table that was in the way. Any table or index left over from the failed init
  // would raise the count.
  EXPECT_EQ(sqlite3_column_int(s, 0), 1) << "the tables made before the failure were rolled back";
  sqlite3_finalize(s);
  sqlite3_close(db);
}

// A plain TEST without the fixture: only the text and arguments of conditions are built, and
// nothing is run.
TEST(DatabaseConditions, ExamplesBuildTheirConditions) {
  struct Case {
    const char* name;
    DbFields example;
    std::string text;
    size_t args;
  };
  // The fixed "1=1" lets each set field be appended with AND and leaves a valid condition when
  // none is set. The order of the fields is that of toDatabase, not of the struct: the initializer
  // has to name subject before title, yet the text has title first. A field set to an empty text
  // still counts as set, which is how a search for empty values differs from no condition.
  const Case cases[] = {
      {"empty example matches every row", LocalChatper{}.toDatabase(), "1=1", 0},
      {"one field", LocalChatper{.bookId = QStringLiteral("b")}.toDatabase(), "1=1 AND \"book_id\" = ?", 1},
      {"the model's order",
       LocalResources{.chapterId = QStringLiteral("c"), .bookId = QStringLiteral("b"), .sort = 2}.toDatabase(),
       "1=1 AND \"chapter_id\" = ? AND \"book_id\" = ? AND \"sort\" = ?", 3},
      {"title before subject",
       LocalMessageSubject{.subject = QStringLiteral("s"), .title = QStringLiteral("t")}.toDatabase(),
       "1=1 AND \"title\" = ? AND \"subject\" = ?", 2},
      {"an empty text is a condition", InterfaceCache{.key = QString()}.toDatabase(), "1=1 AND \"key\" = ?", 1},
  };
  for (const Case& c : cases) {
    const DatabaseService::Conditions built = DatabaseService::conditionsOf(c.example);
    EXPECT_EQ(built.text, c.text) << c.name;
    EXPECT_EQ(built.args.size(), c.args) << c.name;
  }
  // The alternatives stand in parentheses because AND binds tighter than OR; without them a
  // further condition would apply to the last value only.
  const auto in = DatabaseService::inConditionsOf("book_id", {QStringLiteral("a"), QStringLiteral("b")}, {});
  EXPECT_EQ(in.text, "(\"book_id\" = ? or \"book_id\" = ?)");
  EXPECT_EQ(in.args.size(), 2u);
  // An empty list of values drops out of the condition instead of matching nothing, so the example
  // alone selects the rows. The spaces around 1=1 belong to the expected text.
  const auto none =
      DatabaseService::inConditionsOf("book_id", {}, LocalChatper{.status = DownloadStatus::done}.toDatabase());
  EXPECT_EQ(none.text, " 1=1  AND \"status\" = ?");
  const auto both = DatabaseService::inConditionsOf("book_id", {QStringLiteral("a")},
                                                    LocalChatper{.status = DownloadStatus::done}.toDatabase());
  EXPECT_EQ(both.text, "(\"book_id\" = ?) AND \"status\" = ?");
  // Arguments are bound by position, so their order has to follow the question marks: first the
  // value of book_id, then the status, bound as the integer 3 of DownloadStatus::done.
  EXPECT_EQ(std::get<QString>(both.args[0]), QStringLiteral("a")) << "the in-values are the first arguments";
  EXPECT_EQ(std::get<qint64>(both.args[1]), 3);
}

// The data is book b1 with chapters c0, c1 and c2 at statuses 0, 1 and 2, and book b2 with c9 at
// status 3. The counts below all follow from these four rows.
TEST_F(DatabaseTest, SelectsByExample) {
  for (int i = 0; i < 3; ++i)
    await(DatabaseService::insert(chapter(QStringLiteral("b1"), QStringLiteral("c%1").arg(i), i)));
  await(DatabaseService::insert(chapter(QStringLiteral("b2"), QStringLiteral("c9"), 3)));

  EXPECT_EQ(await(DatabaseService::selectList(LocalChatper{.bookId = QStringLiteral("b1")})).size(), 3u);
  EXPECT_EQ(await(DatabaseService::selectList(LocalChatper{})).size(), 4u) << "an empty example matches every row";
  EXPECT_TRUE(await(DatabaseService::selectList(LocalChatper{.bookId = QStringLiteral("none")})).empty());

  // Descending status puts c2 first, with status 2, networkError. The id was not asked for, so it
  // stays unset in the model although the row has one.
  const auto ordered = await(DatabaseService::selectList(LocalChatper{.bookId = QStringLiteral("b1")},
                                                         {QStringLiteral("chapter_id"), QStringLiteral("status")},
                                                         "ORDER BY status DESC"));
  ASSERT_EQ(ordered.size(), 3u);
  EXPECT_EQ(ordered[0].chapterId, QStringLiteral("c2"));
  EXPECT_FALSE(ordered[0].id.has_value()) << "only the asked columns are read";
  EXPECT_EQ(ordered[0].status, DownloadStatus::networkError);

  const auto first = await(DatabaseService::selectOne(LocalChatper{}));
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->chapterId, QStringLiteral("c0")) << "the first row of the table";
  // No row has status 7; a search without a match gives an empty optional, not an error.
  EXPECT_FALSE(await(DatabaseService::selectOne(LocalChatper{.status = static_cast<DownloadStatus>(7)})).has_value());

  // With an empty example the list alone decides, giving c1 and c9. The next call adds book b2,
  // which leaves c9 only.
  const auto in = await(DatabaseService::selectIn(LocalChatper{}, {QStringLiteral("c1"), QStringLiteral("c9")},
                                                  QStringLiteral("chapter_id")));
  EXPECT_EQ(in.size(), 2u);
  EXPECT_EQ(await(DatabaseService::selectIn(LocalChatper{.bookId = QStringLiteral("b2")},
                                            {QStringLiteral("c1"), QStringLiteral("c9")}, QStringLiteral("chapter_id")))
                .size(),
            1u);
  // With no values to look for, the status is the only condition left and finds c1. Callers that
  // mean "none of these" by an empty list would get every row the example matches.
  EXPECT_EQ(await(DatabaseService::selectIn(LocalChatper{.status = DownloadStatus::running}, {},
                                            QStringLiteral("chapter_id")))
                .size(),
            1u);

  EXPECT_EQ(await(DatabaseService::count(LocalChatper{.bookId = QStringLiteral("b1")})), 3);
  EXPECT_EQ(await(DatabaseService::count(LocalChatper{.bookId = QStringLiteral("none")})), 0);
}

// Rows become models, and callers' shapes run, where they are read: the interface
// thread only takes the answer.
TEST_F(DatabaseTest, ShapedSelectsWorkOnTheDatabaseThread) {
  for (int i = 0; i < 3; ++i)
    await(DatabaseService::insert(chapter(QStringLiteral("b1"), QStringLiteral("c%1").arg(i), i)));
  await(DatabaseService::insert(chapter(QStringLiteral("b2"), QStringLiteral("c9"), 3)));

  // Written on the database thread and read here. That works without a lock because the reads come
  // after await has returned, when the shape has finished.
  QThread* ranOn = nullptr;
  std::function<QStringList(std::vector<LocalChatper>)> names = [&ranOn](std::vector<LocalChatper> rows) {
    ranOn = QThread::currentThread();
    QStringList out;
    for (const LocalChatper& r : rows) out << r.chapterId.value_or(QString());
    return out;
  };
  // The shape receives rows already sorted by the statement, so statuses 2, 1, 0 give c2, c1, c0.
  const QStringList shaped =
      await(DatabaseService::selectListAs(LocalChatper{.bookId = QStringLiteral("b1")}, names, "ORDER BY status DESC"));
  EXPECT_EQ(shaped, (QStringList{QStringLiteral("c2"), QStringLiteral("c1"), QStringLiteral("c0")}));
  ASSERT_NE(ranOn, nullptr);
  EXPECT_NE(ranOn, QThread::currentThread());

  // A row that does not convert fails the shaped read as it fails a plain one.
  await(DatabaseService::rawQuery("UPDATE local_chapter SET status = 'open' WHERE chapter_id = 'c9'"));
  // Cleared so that the thread noted by the first read cannot pass for a call made by the failing
  // one.
  ranOn = nullptr;
  EXPECT_THROW(await(DatabaseService::selectListAs(LocalChatper{}, names)), DatabaseError);
  EXPECT_EQ(ranOn, nullptr) << "no shape of rows that did not convert";
  // The unreadable row is c9 of book b2. A read limited to b1 never meets it and succeeds, so the
  // failure belongs to the rows read and not to the table.
  EXPECT_EQ(await(DatabaseService::selectListAs(LocalChatper{.bookId = QStringLiteral("b1")}, names)).size(), 3);
}

// SQL can bind values but not names, so the two are handled differently: a column name the model
// does not have is refused with a DatabaseError, while a value may hold any text.
TEST_F(DatabaseTest, NamesComeOnlyFromTheModelsAndValuesAreBound) {
  EXPECT_THROW(await(DatabaseService::selectList(LocalChatper{}, {QStringLiteral("status; DROP TABLE local_book")})),
               DatabaseError);
  EXPECT_THROW(await(DatabaseService::selectIn(LocalChatper{}, {qint64(1)}, QStringLiteral("1=1 OR id"))),
               DatabaseError);

  // Holds both kinds of quote, a condition that is true for every row, and a DROP. Pasted into a
  // statement it would change its meaning; bound, it is just a text to store and find.
  const QString hostile = QStringLiteral("x' OR '1'='1\"; DROP TABLE \"local_book\"; --");
  await(DatabaseService::insert(LocalBook{.bookId = hostile, .bookName = hostile}));
  await(DatabaseService::insert(LocalBook{.bookId = QStringLiteral("b2")}));
  const auto found = await(DatabaseService::selectList(LocalBook{.bookId = hostile}));
  // One row of two: had the text been read as SQL, its OR would have matched b2 as well. The count
  // of 2 afterwards shows the table is still there.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].bookName, hostile);
  EXPECT_EQ(await(DatabaseService::count(LocalBook{})), 2);
}

// The key alone does not collide, only key and param together: the second insert adds a row, the
// third replaces the first.
TEST_F(DatabaseTest, InsertReplacesARowThatCollidesWithAUniqueIndex) {
  const qint64 first = await(DatabaseService::insert(InterfaceCache{
      .key = QStringLiteral("portal/classPage"), .param = QStringLiteral("{\"p\":1}"), .body = QStringLiteral("old")}));
  await(DatabaseService::insert(
      InterfaceCache{.key = QStringLiteral("portal/classPage"), .param = QStringLiteral("{\"p\":2}")}));
  const qint64 second = await(DatabaseService::insert(InterfaceCache{
      .key = QStringLiteral("portal/classPage"), .param = QStringLiteral("{\"p\":1}"), .body = QStringLiteral("new")}));
  // Replacing deletes the old row and inserts a new one, so an id kept from before the insert no
  // longer finds anything, and columns not given are reset rather than carried over.
  EXPECT_NE(first, second) << "the replacing row has a new id";
  const auto rows = await(DatabaseService::selectList(InterfaceCache{.param = QStringLiteral("{\"p\":1}")}));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].body, QStringLiteral("new"));
  EXPECT_EQ(rows[0].id, second);
  EXPECT_EQ(rows[0].expirTime, 0) << "columns left out take their defaults";
  EXPECT_EQ(await(DatabaseService::count(InterfaceCache{})), 2);
}

// Update works on the row in place, unlike a replacing insert: fields not set in the change keep
// their values, and the result is the number of rows changed.
TEST_F(DatabaseTest, UpdatesChangeOnlyTheGivenColumns) {
  const qint64 id = await(DatabaseService::insert(chapter(QStringLiteral("b1"), QStringLiteral("c1"), 1)));
  await(DatabaseService::insert(chapter(QStringLiteral("b1"), QStringLiteral("c2"), 1)));

  EXPECT_EQ(await(DatabaseService::updateById(id, LocalChatper{.status = DownloadStatus::done})), 1);
  const auto c1 = await(DatabaseService::selectOne(LocalChatper{.id = id}));
  EXPECT_EQ(c1->status, DownloadStatus::done);
  EXPECT_EQ(c1->chapterId, QStringLiteral("c1"));
  EXPECT_EQ(c1->basePath, QStringLiteral("/d/comic"));

  // The example picks both chapters of b1. Only completedNum changes, so c1 is still the one
  // chapter that is done.
  EXPECT_EQ(
      await(DatabaseService::update(LocalChatper{.bookId = QStringLiteral("b1")}, LocalChatper{.completedNum = 5})), 2);
  EXPECT_EQ(await(DatabaseService::count(LocalChatper{.completedNum = 5})), 2);
  EXPECT_EQ(await(DatabaseService::count(LocalChatper{.status = DownloadStatus::done})), 1);
  // A change with no field set answers 0; an UPDATE with nothing after SET would not be valid SQL.
  EXPECT_EQ(await(DatabaseService::updateById(id, LocalChatper{})), 0) << "nothing to set";
}

// Both calls look for a row by the first argument and write the second. The search fields are not
// added to the new row by anything checked here, so the helper's row carries the chapter and sort
// itself.
TEST_F(DatabaseTest, SaveOrUpdateAndSaveIfNotExist) {
  const LocalResources where{.chapterId = QStringLiteral("c1"), .sort = 1};
  // An empty result means a row was inserted; a filled one is the row that was found and updated.
  EXPECT_FALSE(await(DatabaseService::saveOrUpdate(where, file(QStringLiteral("c1"), 1))).has_value()) << "inserted";
  LocalResources changed = file(QStringLiteral("c1"), 1);
  changed.width = 640;
  const auto found = await(DatabaseService::saveOrUpdate(where, changed));
  ASSERT_TRUE(found.has_value());
  EXPECT_TRUE(found->id.has_value());
  EXPECT_FALSE(found->fileName.has_value()) << "the found row holds its id only";
  const auto rows = await(DatabaseService::selectList(LocalResources{}));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].width, 640);
  EXPECT_EQ(rows[0].id, found->id);

  // The search finds the row, so nothing is written and the answer is false. The next search, for
  // sort 2, finds none and the insert gives true.
  EXPECT_FALSE(await(DatabaseService::saveIfNotExist(where, file(QStringLiteral("c1"), 1))));
  EXPECT_TRUE(await(DatabaseService::saveIfNotExist(LocalResources{.sort = 2}, file(QStringLiteral("c1"), 2))));
  EXPECT_EQ(await(DatabaseService::count(LocalResources{})), 2);
}

// The third argument holds fields that matter when a row is made and are ignored when one is
// updated. So the body moves on to "second", while createTime stays at 100 and the 200 is dropped.
TEST_F(DatabaseTest, SaveOrUpdateWritesInsertOnlyFieldsWithANewRowOnly) {
  const InterfaceCache where{.key = QStringLiteral("portal/classPage"), .param = QStringLiteral("{}")};
  InterfaceCache model = where;
  model.body = QStringLiteral("first");
  EXPECT_FALSE(await(DatabaseService::saveOrUpdate(where, model, InterfaceCache{.createTime = 100})));
  model.body = QStringLiteral("second");
  EXPECT_TRUE(await(DatabaseService::saveOrUpdate(where, model, InterfaceCache{.createTime = 200})));

  const auto rows = await(DatabaseService::selectList(InterfaceCache{}));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].body, QStringLiteral("second"));
  EXPECT_EQ(rows[0].createTime, 100);
}

TEST_F(DatabaseTest, SumCountsUnreadMessages) {
  // In SQL a SUM over no rows is NULL, not 0; the caller gets 0 either way and need not tell an
  // empty table from one with everything read.
  EXPECT_EQ(await(DatabaseService::sum(LocalMessageSubject{})), 0) << "no rows";
  await(DatabaseService::insert(LocalMessageSubject{.subject = QStringLiteral("a"), .unreadNum = 0}));
  EXPECT_EQ(await(DatabaseService::sum(LocalMessageSubject{})), 0) << "every thread read";
  await(DatabaseService::insert(LocalMessageSubject{.subject = QStringLiteral("b"), .unreadNum = 2, .messageType = 1}));
  await(DatabaseService::insert(LocalMessageSubject{.subject = QStringLiteral("c"), .unreadNum = 5, .messageType = 2}));
  // 0 + 2 + 5 over all threads; with messageType 2 only the last row counts, giving 5.
  EXPECT_EQ(await(DatabaseService::sum(LocalMessageSubject{})), 7);
  EXPECT_EQ(await(DatabaseService::sum(LocalMessageSubject{.messageType = 2})), 5);
}

TEST_F(DatabaseTest, RemoveAndTheRepositoriesRawQueries) {
  // Chapters c0 to c3 get statuses 0 to 3, sizes 10 to 40 and sorts 0 to 3.
  for (int i = 0; i < 4; ++i) {
    LocalChatper c = chapter(QStringLiteral("b1"), QStringLiteral("c%1").arg(i), i);
    c.size = 10 * (i + 1);
    c.sort = i;
    await(DatabaseService::insert(c));
  }
  // Statuses 1, 2 and 3 leave out c0 with its size of 10, so three chapters with 90 in all are
  // counted.
  const DbRows aggregate = await(DatabaseService::rawQuery(
      "SELECT SUM(size) AS size, COUNT(id) AS count FROM local_chapter WHERE book_id = ? and status in (1,2,3)",
      {QStringLiteral("b1")}));
  const DownlodBookViewModle book = DownlodBookViewModle::fromDatabase(aggregate.front());
  EXPECT_EQ(book.count, 3);
  EXPECT_EQ(book.size, 20 + 30 + 40);
  // An aggregate without GROUP BY answers one row even when nothing matches, so front() is valid
  // here. COUNT is 0 in that row but SUM is NULL, which the model keeps as an unset size.
  const DbRows nothing = await(DatabaseService::rawQuery(
      "SELECT SUM(size) AS size, COUNT(id) AS count FROM local_chapter WHERE book_id = ? and status in (1,2,3)",
      {QStringLiteral("none")}));
  const DownlodBookViewModle empty = DownlodBookViewModle::fromDatabase(nothing.front());
  EXPECT_EQ(empty.count, 0);
  EXPECT_FALSE(empty.size.has_value());
  const DbRows maxSort = await(DatabaseService::rawQuery(
      "SELECT max(sort) AS sort FROM local_chapter WHERE book_id = ?", {QStringLiteral("b1")}));
  EXPECT_EQ(maxSort.front().integer("sort"), 3);

  // Only c0 is waiting. The result of remove is the number of rows deleted, 0 when nothing
  // matches.
  EXPECT_EQ(
      await(DatabaseService::remove(LocalChatper{.bookId = QStringLiteral("b1"), .status = DownloadStatus::waiting})),
      1);
  EXPECT_EQ(await(DatabaseService::remove(LocalChatper{.bookId = QStringLiteral("none")})), 0);
  // An empty example matches every row here too, so this deletes the three chapters that remain.
  EXPECT_EQ(await(DatabaseService::remove(LocalChatper{})), 3);
}

// Extended codes tell which constraint failed, where the primary code would say only that one did.
TEST_F(DatabaseTest, FailuresCarrySqlitesExtendedCodes) {
  // A replacing insert does not help here: for a missing NOT NULL value SQLite can only fall back
  // on the column's default, and base_path has none.
  const int missingBasePath =
      codeOf(DatabaseService::insert(LocalChatper{.chapterId = QStringLiteral("c"), .bookId = QStringLiteral("b")}));
  EXPECT_EQ(missingBasePath, SQLITE_CONSTRAINT_NOTNULL);
  try {
    await(DatabaseService::insert(LocalChatper{.chapterId = QStringLiteral("c")}));
    FAIL();
  } catch (const DatabaseError& e) {
    EXPECT_TRUE(e.message().contains(QStringLiteral("base_path"))) << e.message().toStdString();
  }

  await(DatabaseService::insert(LocalBook{.bookId = QStringLiteral("b")}));
  // An integer column in SQLite stores text that is not a number as it is, so the write succeeds
  // and the mismatch appears only when the row is turned into a model.
  await(DatabaseService::rawQuery("UPDATE local_book SET turn_way = 'sideways'"));
  try {
    await(DatabaseService::selectList(LocalBook{}));
    FAIL() << "text in an integer column";
  } catch (const DatabaseError& e) {
    EXPECT_EQ(e.code(), SQLITE_MISMATCH);
  }

  await(LocalDatabase::close());
  // With no database open a statement fails with an error the caller can catch; it neither opens
  // the file again nor waits for one.
  EXPECT_EQ(codeOf(DatabaseService::count(LocalBook{})), SQLITE_MISUSE) << "no database is open";
  await(LocalDatabase::init(path));
}

// One commit for 500 rows means one transaction, which is both what makes a batch fast and what
// lets it be undone as a whole.
TEST_F(DatabaseTest, ABatchIsCommittedOnceAndLandsWholeOrNotAtAll) {
  std::vector<LocalResources> rows;
  for (int i = 0; i < 500; ++i) rows.push_back(file(QStringLiteral("c1"), i));
  const qint64 before = await(LocalDatabase::commitCount());
  await(DatabaseService::insertBatch(rows));
  EXPECT_EQ(await(LocalDatabase::commitCount()), before + 1);
  EXPECT_EQ(await(DatabaseService::count(LocalResources{.chapterId = QStringLiteral("c1")})), 500);

  // The id of a stored row, borrowed to make the second batch collide with it.
  const auto stored = await(DatabaseService::selectOne(LocalResources{.sort = 7}));
  // The colliding row is the last of 100, so 99 inserts have already succeeded when it fails.
  // Finding no row of c2 afterwards shows that these were undone too.
  std::vector<LocalResources> failing;
  for (int i = 0; i < 100; ++i) failing.push_back(file(QStringLiteral("c2"), i));
  failing.back().id = stored->id;  // a plain insert never replaces: this row fails
  try {
    await(DatabaseService::insertBatch(failing));
    FAIL();
  } catch (const DatabaseError& e) {
    EXPECT_EQ(e.code(), SQLITE_CONSTRAINT_PRIMARYKEY);
  }
  EXPECT_EQ(await(DatabaseService::count(LocalResources{.chapterId = QStringLiteral("c2")})), 0);
  EXPECT_EQ(await(DatabaseService::count(LocalResources{})), 500);
}

// Rows of one batch need not set the same columns, and their texts come back as
// they went in, whatever the script.
TEST_F(DatabaseTest, ABatchTakesRowsOfDifferentColumnsAndAnyText) {
  const QStringList names{QStringLiteral("第一章 风起.txt"), QStringLiteral("plain.jpg"),
                          QStringLiteral("\U0001F4D6 ω.mp3"), QString()};
  std::vector<LocalResources> rows;
  // Sizes are missing at every third row and names at every fourth, so twelve rows cover each
  // combination once; row 7 has neither.
  for (int i = 0; i < 12; ++i) {
    LocalResources row = file(QStringLiteral("mixed"), i);
    if (i % 3 == 1) row.size.reset();  // a run of one row without a size between runs with one
    row.fileName = names[i % names.size()];
    // The fourth name is empty and stands for a column that is not set at all, so these rows
    // differ in their columns and not just in their values.
    if (row.fileName->isEmpty()) row.fileName.reset();
    rows.push_back(row);
  }
  await(DatabaseService::insertBatch(rows));
  const auto stored =
      await(DatabaseService::selectList(LocalResources{.chapterId = QStringLiteral("mixed")}, {}, "ORDER BY sort"));
  // Stops the test if rows are missing, since the loop below indexes both lists. Sorting by sort
  // puts the stored rows in the order they were built.
  ASSERT_EQ(stored.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    // A column left out takes the table's default.
    EXPECT_EQ(stored[i].fileName, rows[i].fileName.value_or(QString())) << i;
    EXPECT_EQ(stored[i].size, rows[i].size.value_or(0)) << i;
    EXPECT_EQ(stored[i].sort, rows[i].sort) << i;
  }
}

// A write takes its place in the queue when it is called, not when it is awaited, and goes on
// although its task is dropped. Callers rely on this when they write without waiting.
TEST_F(DatabaseTest, WritesNobodyAwaitsRunInTheOrderTheyWereMade) {
  await(DatabaseService::insert(chapter(QStringLiteral("b1"), QStringLiteral("c1"))));
  for (int i = 1; i <= 300; ++i) {
    DatabaseService::update(LocalChatper{.chapterId = QStringLiteral("c1")},
                            LocalChatper{.status = static_cast<DownloadStatus>(i % 5), .completedNum = i});
    DatabaseService::insert(file(QStringLiteral("c1"), i));
    if (i % 3 == 0) DatabaseService::remove(LocalResources{.sort = i});
  }
  // The first await after the loop. The select queues behind all the writes, so it sees the last
  // update: completedNum 300 and status 300 % 5 = 0, waiting.
  const auto last = await(DatabaseService::selectOne(LocalChatper{.chapterId = QStringLiteral("c1")}));
  EXPECT_EQ(last->completedNum, 300);
  EXPECT_EQ(last->status, DownloadStatus::waiting);
  const auto files = await(DatabaseService::selectList(LocalResources{}, {}, "ORDER BY id"));
  // 300 files were inserted and the 100 with a sort divisible by 3 removed. A remove that ran
  // before its insert would have found nothing and left its row behind.
  ASSERT_EQ(files.size(), 200u);
  qint64 previous = 0;
  for (const LocalResources& f : files) {
    EXPECT_GT(*f.sort, previous) << "ids follow the order of the inserts";
    EXPECT_NE(*f.sort % 3, 0) << "each remove ran after its insert";
    previous = *f.sort;
  }
}

// The rows are there to make the file large: the cached bodies alone come to 400,000 characters.
// The other tables get a row each so that an uncleared one would show.
TEST_F(DatabaseTest, ClearEmptiesTheSixTablesAndCompactsTheFile) {
  std::vector<LocalResources> rows;
  for (int i = 0; i < 3000; ++i) rows.push_back(file(QStringLiteral("chapter-with-a-long-id-%1").arg(i), i));
  await(DatabaseService::insertBatch(rows));
  for (int i = 0; i < 200; ++i) {
    await(DatabaseService::insert(
        InterfaceCache{.key = QStringLiteral("k%1").arg(i), .body = QString(2000, QLatin1Char('x'))}));
  }
  await(DatabaseService::insert(LocalBook{.bookId = QStringLiteral("b")}));
  await(DatabaseService::insert(chapter(QStringLiteral("b"), QStringLiteral("c"))));
  await(DatabaseService::insert(LocalMessageSubject{.subject = QStringLiteral("s")}));
  await(DatabaseService::insert(LocalMessageBody{.messageId = 1}));
  // Recent writes may still be in the write-ahead log. Folding it into the main file first makes
  // the size measured next the size of all the data.
  await(DatabaseService::rawQuery("PRAGMA wal_checkpoint(TRUNCATE)"));
  const qint64 full = QFileInfo(path).size();

  await(LocalDatabase::clear());
  EXPECT_EQ(await(DatabaseService::count(InterfaceCache{})), 0);
  EXPECT_EQ(await(DatabaseService::count(LocalBook{})), 0);
  EXPECT_EQ(await(DatabaseService::count(LocalChatper{})), 0);
  EXPECT_EQ(await(DatabaseService::count(LocalResources{})), 0);
  EXPECT_EQ(await(DatabaseService::count(LocalMessageSubject{})), 0);
  EXPECT_EQ(await(DatabaseService::count(LocalMessageBody{})), 0);
  // Deleting rows only marks pages as free and leaves the file as long as it was, so this holds
  // only if clear also compacts it. No checkpoint is run here: the main file itself must already
  // be small when clear is done.
  EXPECT_LT(QFileInfo(path).size(), full / 4);
  EXPECT_EQ(await(DatabaseService::rawQuery("PRAGMA user_version")).front().integer("user_version"), 1)
      << "the tables stay";
  // The tables are emptied, not dropped, so the next write works without another init.
  await(DatabaseService::insert(LocalBook{.bookId = QStringLiteral("again")}));
  EXPECT_EQ(await(DatabaseService::count(LocalBook{})), 1);
}
