/*
 * Exercises the file helpers against real folders: decoding text of unknown encoding, splitting
 * books into parts, checking path segments, clearing the temporary folder, saving, copying and
 * formatting sizes. Tests lay down files with the local write helper, call FileUtils, and read the
 * results back from disk. The write helper bypasses FileUtils, so it still works where a test
 * hands FileUtils a failing disk. Failures are expected as FileError, or as empty or fixed text
 * from the reading functions.
 */
#include "platform/file_utils.h"
#include "support/small_disk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <functional>

namespace {

// Creates missing parent folders and replaces old content. ASSERT_TRUE needs a void function, and
// on failure it leaves only this helper: the calling test carries on. The bytes are on disk at
// return because the QFile closes as it goes out of scope.
void write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A file that cannot be opened reads as empty, so comparing with an empty result cannot tell a
// missing file from an empty one.
QByteArray read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(FileUtils, DecodesByItsByteOrderMarkElseUtf8ThenGbkThenLatin1) {
  const QString chinese = QStringLiteral("第一章 风起云涌，少年出山。");
  // GBK is not among Qt's built-in encodings, so this relies on the Qt build offering it by name.
  const QByteArray gbk = QStringEncoder("GBK").encode(chinese);
  const QByteArray utf16le = QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom)(chinese);
  const QByteArray utf16be = QStringEncoder(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom)(chinese);
  struct Case {
    const char* name;
    QByteArray bytes;
    QString text;
  };
  // The rows follow the fallback order. In the Latin-1 row, E9 before a space is invalid in UTF-8,
  // which wants a continuation byte, and in GBK, whose second byte starts at 0x40. The cut GBK row
  // ends in a lone first byte, so the whole text falls back to Latin-1. The explicit length 6
  // keeps the zero bytes, at which a plain literal would end.
  const Case cases[] = {
      {"UTF-8", chinese.toUtf8(), chinese},
      {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + chinese.toUtf8(), chinese},
      {"UTF-16 LE with a byte order mark", utf16le, chinese},
      {"UTF-16 BE with a byte order mark", utf16be, chinese},
      {"UTF-16 LE of ASCII with a byte order mark", QByteArray("\xFF\xFEo\0k\0", 6), QStringLiteral("ok")},
      {"ASCII", "plain text\n", QStringLiteral("plain text\n")},
      {"GBK, not UTF-8", gbk, chinese},
      {"Latin-1, neither UTF-8 nor GBK", "caf\xE9 \xFF", QString::fromLatin1("caf\xE9 \xFF")},
      {"a cut GBK character", gbk.left(gbk.size() - 1), QString::fromLatin1(gbk.left(gbk.size() - 1))},
      {"empty", QByteArray(), QString()},
  };
  for (const Case& c : cases) EXPECT_EQ(FileUtils::decodeText(c.bytes), c.text) << c.name;

  QTemporaryDir dir;
  EXPECT_EQ(FileUtils::readAsString(dir.path() + QStringLiteral("/missing.txt")), QString());
  write(dir.path() + QStringLiteral("/gbk.txt"), gbk);
  EXPECT_EQ(FileUtils::readAsString(dir.path() + QStringLiteral("/gbk.txt")), chinese);
  // Unlike readAsString, which gives an empty string for a missing file, this function reports
  // failure as a fixed message in its return value.
  EXPECT_EQ(FileUtils::heuristicDecode(dir.path()), QStringLiteral("无法识别编码")) << "a folder cannot be read";
}

TEST(FileUtils, SplitsTextFilesIntoPartsInTmp) {
  QTemporaryDir dir;
  struct Case {
    qsizetype length;
    std::vector<qsizetype> parts;
  };
  // In this order, so that the later cases replace the parts of the earlier ones.
  const Case cases[] = {
      {0, {}}, {100000, {100000}}, {100001, {100000, 1}}, {250000, {100000, 100000, 50000}}, {3, {3}}};
  for (const Case& c : cases) {
    const QString source = dir.path() + QStringLiteral("/book.txt");
    const QString text(c.length, QChar(u'字'));
    write(source, text.toUtf8());
    // All rounds share one part name, so they write over the same files. After 250000 units leave
    // three parts, the round of 3 units must return one part and not pick up the older ones.
    const QList<MyFile> parts = FileUtils::splitTxt(source, QStringLiteral("my.book.txt"));
    // Fatal on purpose: the loop below indexes c.parts by the number of parts returned.
    ASSERT_EQ(parts.size(), qsizetype(c.parts.size())) << c.length;
    QString joined;
    for (qsizetype i = 0; i < parts.size(); ++i) {
      // The index, counted from 0, goes before the last dot only, so my.book.txt becomes
      // my.book_0.txt.
      EXPECT_EQ(parts[i].name, QStringLiteral("my.book_%1.txt").arg(i));
      EXPECT_EQ(parts[i].path, FileUtils::findPath(QStringLiteral("tmp")) + QLatin1Char('/') + parts[i].name);
      const QString part = QString::fromUtf8(read(parts[i].path));
      // Lengths count UTF-16 units, not bytes: each 字 takes three bytes in the file but one unit
      // here.
      EXPECT_EQ(part.size(), c.parts[size_t(i)]) << c.length << " part " << i;
      joined += part;
    }
    EXPECT_EQ(joined, text);
    EXPECT_EQ(read(source), text.toUtf8()) << "the source stays untouched";
  }

  // A character of two units across the first boundary goes whole into the second part.
  QString text(99999, QChar(u'a'));
  text += QString::fromUtf8("\xF0\x9F\x93\x96") + QStringLiteral("end");
  write(dir.path() + QStringLiteral("/pair.txt"), text.toUtf8());
  // The pair occupies units 99999 and 100000, so a plain cut after 100000 units would put half of
  // it in each file, and neither half can be encoded as UTF-8.
  const QList<MyFile> parts = FileUtils::splitTxt(dir.path() + QStringLiteral("/pair.txt"), QStringLiteral("pair.txt"));
  ASSERT_EQ(parts.size(), 2);
  EXPECT_EQ(QString::fromUtf8(read(parts[0].path)).size(), 99999);
  EXPECT_EQ(QString::fromUtf8(read(parts[1].path)), QString::fromUtf8("\xF0\x9F\x93\x96") + QStringLiteral("end"));

  EXPECT_THROW(FileUtils::splitTxt(dir.path() + QStringLiteral("/pair.txt"), QStringLiteral("../escape.txt")),
               FileError);
}

TEST(FileUtils, PathSegmentsThatLeaveTheirFolderAreRefusedAndNamesWithDotsAreNot) {
  struct Case {
    QString segment;
    bool safe;
  };
  // Separators, a drive colon, an empty segment and the exact names "." and ".." are refused. Dots
  // inside a longer name are fine, so a plain search for ".." would wrongly reject "x..y".
  const Case cases[] = {
      {QStringLiteral(".."), false},
      {QStringLiteral("."), false},
      {QStringLiteral("/"), false},
      {QStringLiteral("a/b"), false},
      {QString(), false},
      {QStringLiteral("/etc"), false},
      {QStringLiteral("a\\b"), false},
      {QStringLiteral("C:evil"), false},
      {QStringLiteral("../x"), false},
      {QStringLiteral("x/.."), false},
      {QStringLiteral("chapter_12"), true},
      {QStringLiteral("001.jpg"), true},
      {QStringLiteral("第一章.txt"), true},
      {QStringLiteral(".hidden"), true},
      {QStringLiteral("..cover..png"), true},
      {QStringLiteral("x..y"), true},
      {QStringLiteral("...png"), true},
  };
  for (const Case& c : cases) EXPECT_EQ(FileUtils::isSafeSegment(c.segment), c.safe) << c.segment.toStdString();
  EXPECT_EQ(FileUtils::joinSegments(QStringLiteral("/d/comic"),
                                    {QStringLiteral("b1"), QStringLiteral("c1"), QStringLiteral("1.jpg")}),
            QStringLiteral("/d/comic/b1/c1/1.jpg"));
  // One bad segment fails the whole join; it is not skipped or normalized away.
  EXPECT_THROW(FileUtils::joinSegments(QStringLiteral("/d/comic"), {QStringLiteral("b1"), QStringLiteral("..")}),
               FileError);
  EXPECT_THROW(FileUtils::saveImage("x", QStringLiteral("../poster.png")), FileError);
}

TEST(FileUtils, DeletingNeverFollowsALinkOutOfTheFolder) {
  // A system temporary location of this test's own, so that clearing touches nobody else's.
  QTemporaryDir system;
  const QByteArray previous = qgetenv("TMPDIR");
  // QDir::tempPath reads TMPDIR on Unix, so this has to come before the first call that asks for
  // the temporary directory.
  qputenv("TMPDIR", system.path().toUtf8());
  // Declared after system and therefore destroyed before it: the variable is put back before the
  // folder it names is deleted, also when an ASSERT leaves the test early. An empty saved value is
  // treated as unset.
  struct Restore {
    QByteArray value;
    ~Restore() { value.isEmpty() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", value); }
  } restore{previous};
  // Made after TMPDIR changed, so it too lies in the redirected location; it is outside only with
  // respect to the folder from tempDirectory.
  QTemporaryDir outside;
  write(outside.path() + QStringLiteral("/precious.txt"), "keep me");
  write(outside.path() + QStringLiteral("/sub/deep.txt"), "keep me too");

  const QString tmp = FileUtils::tempDirectory();
  EXPECT_TRUE(tmp.startsWith(QDir::tempPath() + QLatin1Char('/'))) << "inside the system's temporary location";
  EXPECT_NE(QDir(tmp), QDir(QDir::tempPath())) << "never the shared folder itself";
  write(tmp + QStringLiteral("/cache/a.bin"), QByteArray(1000, 'a'));
  write(tmp + QStringLiteral("/b.bin"), QByteArray(24, 'b'));
  // One link to a folder, nested, and one to a file, at the top, cover both descending through a
  // link and deleting through one.
  ASSERT_TRUE(QFile::link(outside.path(), tmp + QStringLiteral("/cache/link-to-folder")));
  ASSERT_TRUE(QFile::link(outside.path() + QStringLiteral("/precious.txt"), tmp + QStringLiteral("/link-to-file")));

  // 1000 + 24 bytes. Following the links would add 18 for the folder's two files and 7 for the
  // single file, giving 1049.
  EXPECT_EQ(FileUtils::total(), 1024) << "links count nothing";
  FileUtils::clearTmp();
  EXPECT_EQ(FileUtils::total(), 0);
  EXPECT_TRUE(QFileInfo(tmp + QStringLiteral("/cache")).isDir()) << "folders stay";
  // isSymLink looks at the link itself, whereas an existence check would look at its target, which
  // must survive.
  EXPECT_FALSE(QFileInfo(tmp + QStringLiteral("/cache/link-to-folder")).isSymLink()) << "the link itself is removed";
  EXPECT_FALSE(QFileInfo(tmp + QStringLiteral("/link-to-file")).isSymLink());
  EXPECT_EQ(read(outside.path() + QStringLiteral("/precious.txt")), QByteArray("keep me"));
  EXPECT_EQ(read(outside.path() + QStringLiteral("/sub/deep.txt")), QByteArray("keep me too"));

  ASSERT_TRUE(QFile::link(outside.path(), tmp + QStringLiteral("/top-link")));
  FileUtils::remove(tmp + QStringLiteral("/top-link"));
  EXPECT_TRUE(QFile::exists(outside.path() + QStringLiteral("/precious.txt"))) << "a link given itself is unlinked";
  // A path that is already gone is not an error, so callers need not check first.
  EXPECT_NO_THROW(FileUtils::remove(tmp + QStringLiteral("/missing")));
}

TEST(FileUtils, FoldersSavingAndCopies) {
  const QString comic = FileUtils::findPath(QStringLiteral("comic"));
  EXPECT_EQ(comic, QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) + QStringLiteral("/comic"));
  // findPath must leave the folder in place, not merely name it; the test does not create it.
  EXPECT_TRUE(QFileInfo(comic).isDir());

  const QString poster = FileUtils::saveImage("png bytes", QStringLiteral("poster.png"));
  EXPECT_EQ(poster, FileUtils::findPath(QStringLiteral("images")) + QStringLiteral("/poster.png"));
  EXPECT_EQ(read(poster), QByteArray("png bytes"));
  FileUtils::saveFileByPath("new", poster);
  EXPECT_EQ(read(poster), QByteArray("new")) << "replaced";

  QTemporaryDir dir;
  // The file does not exist yet, so the name can only come from the last segment of the path.
  const MyFile source = MyFile::fromPath(dir.path() + QStringLiteral("/song.mp3"));
  write(source.path, QByteArray(3 << 20, 'm'));
  EXPECT_EQ(source.name, QStringLiteral("song.mp3"));
  // Despite its name, moveFile copies. The test does not create the folder b, so the call has to
  // provide it.
  const MyFile copy =
      FileUtils::moveFile(source, FileUtils::findPath(QStringLiteral("import")) + QStringLiteral("/b/song.mp3"));
  EXPECT_EQ(read(copy.path).size(), 3 << 20);
  EXPECT_TRUE(QFile::exists(source.path)) << "the user's file stays where it was";
  EXPECT_NO_THROW(FileUtils::moveFile(source, copy.path)) << "importing twice finds it again";
  // The missing source must throw even though the target already holds a good copy from the calls
  // above.
  EXPECT_THROW(FileUtils::moveFile(MyFile::fromPath(dir.path() + QStringLiteral("/none")), copy.path), FileError);
}

// Each write of an imported or saved file, when the disk fills under it: the
// file it replaces keeps its content, nothing is left beside it, and the failure
// says the disk is full.
TEST(FileUtils, AFullDiskLeavesEveryFileAsItWasAndSaysSo) {
  QTemporaryDir dir;
  const QString target = dir.path() + QStringLiteral("/out/page.png");
  const QString source = dir.path() + QStringLiteral("/in/song.mp3");
  write(source, QByteArray(3 << 20, 'm'));
  // At 250000 units this would make three parts, so a failed split could leave some of them
  // behind.
  write(dir.path() + QStringLiteral("/in/book.txt"), QString(250'000, QChar(0x6C34)).toUtf8());
  const QString parts = dir.path() + QStringLiteral("/parts");
  // Only the two listed folders are given to the faulty disk, and only calls that receive it as an
  // argument are affected.
  testing_support::FaultyDisk full(QStringList{dir.path() + QStringLiteral("/out"), parts});
  struct Case {
    const char* what;
    std::function<void()> write;
  };
  const Case cases[] = {
      {"saving bytes", [&] { FileUtils::saveFileByPath(QByteArray(100'000, 'n'), target, full); }},
      {"copying a chosen file", [&] { FileUtils::copyFile(source, target, {}, full); }},
      {"cutting a text into parts",
       [&] {
         // The parts folder is passed explicitly so that the writes land in a place the faulty
         // disk covers.
         FileUtils::splitTxt(dir.path() + QStringLiteral("/in/book.txt"), QStringLiteral("book.txt"), parts, full);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Laid down afresh each round, so damage done by one case is not carried into the next.
    write(target, "the old page");
    try {
      c.write();
      // Not fatal, so the checks on the files below still run.
      ADD_FAILURE() << "wrote on a full disk";
    } catch (const FileError& error) {
      EXPECT_TRUE(error.diskFull());
      EXPECT_TRUE(error.message().startsWith(QStringLiteral("磁盘空间不足"))) << error.message().toStdString();
    }
    EXPECT_EQ(read(target), QByteArray("the old page"));
    // Comparing the whole listing, not just looking for page.png, exposes a leftover under another
    // name.
    EXPECT_EQ(QDir(dir.path() + QStringLiteral("/out")).entryList(QDir::Files), QStringList{"page.png"});
    // A folder that was never created also lists as empty, so either outcome passes.
    EXPECT_TRUE(QDir(parts).entryList(QDir::Files).isEmpty()) << "no part of half a book";
  }
}

TEST(FileUtils, FormatsSizes) {
  struct Case {
    double size;
    const char* unit;
    QString text;
  };
  // The size is divided by 1024 only while it exceeds 1024: 1024 stays in B, while 1025 becomes
  // 1.00 K. Counting starts at the given unit, so 1536 K is 1.50 M. G is the last unit, hence
  // 5120.00 G, and a size of 0.5 gives no text.
  const Case cases[] = {{0.5, "B", QString()},
                        {1, "B", QStringLiteral("1.00 B")},
                        {1024, "B", QStringLiteral("1024.00 B")},
                        {1025, "B", QStringLiteral("1.00 K")},
                        {1536, "B", QStringLiteral("1.50 K")},
                        {1536, "K", QStringLiteral("1.50 M")},
                        {5.0 * 1024 * 1024 * 1024 * 1024, "B", QStringLiteral("5120.00 G")}};
  for (const Case& c : cases) EXPECT_EQ(FileUtils::formatSize(c.size, QLatin1String(c.unit)), c.text) << c.size;
}
