// The import engine end to end on its worker with fixtures made here: a GBK
// text, an EPUB built with libzip, a one-page PDF, audio files, and damaged or
// hostile archives; the book's cover, the temporary parts, the chosen files left
// unchanged; and the grouping and naming of the local import controller.

#include "common/services/collection_service.h"
#include "common/services/storage_service.h"
#include "common/services/user_service.h"
#include "data/modle/local_book.h"
#include "data/service/database/database_service.h"
#include "data/service/database/local_database.h"
#include "pages/local/import/epub_utils.h"
#include "pages/local/import_center.h"
#include "pages/local/import_ctrl.h"
#include "pages/local/localbook_controller.h"
#include "platform/clock.h"
#include "platform/disk_full_notice.h"
#include "platform/file_utils.h"
#include "platform/root_thread_token.h"
#include "platform/services.h"
#include "support/async.h"
#include "support/qt_text.h"
#include "support/real_files.h"
#include "support/small_disk.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QThread>

using testing_support::await;
using testing_support::spinUntil;

namespace {

QByteArray png(int width, int height) { return testing_support::pngOf(width, height); }

// ASSERT_TRUE returns from the function it stands in, so this wrapper has to return void, and a
// failure here ends the wrapper but not the test that called it. The qualified call picks the
// helper in testing_support instead of calling itself.
void writeZip(const QString& path, const std::vector<std::pair<std::string, QByteArray>>& entries) {
  ASSERT_TRUE(testing_support::writeZip(path, entries)) << path.toStdString();
}

QByteArray page(const QStringList& sources) {
  QString images;
  for (const QString& src : sources) images += QStringLiteral("<p><img src=\"%1\"/></p>").arg(src);
  return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><html><body>%1</body></html>").arg(images).toUtf8();
}

// The index of a page is both its manifest id and its spine idref, which makes the reading order
// the order of the list: for two pages the ids are p0 and p1 in both places. The hrefs are
// relative to the package file. There is no metadata, and no item is marked as the cover.
QByteArray package(const QStringList& pages) {
  QString manifest, spine;
  for (int i = 0; i < pages.size(); ++i) {
    manifest +=
        QStringLiteral("<item id=\"p%1\" href=\"%2\" media-type=\"application/xhtml+xml\"/>").arg(i).arg(pages[i]);
    spine += QStringLiteral("<itemref idref=\"p%1\"/>").arg(i);
  }
  // The two-argument arg fills both places in one pass. Chained calls would scan the inserted
  // manifest again and take a percent sign followed by a digit in an href for a place to fill.
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"utf-8\"?><package><manifest>%1</manifest><spine>%2</spine></package>")
      .arg(manifest, spine)
      .toUtf8();
}

// Creates the missing parent folders, so a test can write below "/in/" without preparing it, and
// replaces a file that is already there. The QFile is closed as it goes out of scope, so the bytes
// are written out when the helper returns.
void writeBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// Hidden and system entries are listed too, so a leftover dot file is not overlooked. A folder
// that does not exist gives the same empty list as one that holds no files, and empty subfolders
// do not show; a check for those has to list directories as well.
QStringList filesBelow(const QString& folder) {
  QStringList found;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) found << it.next();
  return found;
}

// A file that cannot be opened reads as empty. Comparing with non-empty bytes therefore also
// proves that the file is there, while comparing with an empty array would not.
QByteArray readBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ImportTest : public ::testing::Test {
 protected:
  // Storage and the database come up before the engine, because its start already reads and
  // changes chapter records. The progress listener is connected before the start so that no report
  // is missed.
  void SetUp() override {
    await(StorageService::init());
    await(LocalDatabase::init(dir.path() + QStringLiteral("/my_database.db")));
    ctrl = std::make_unique<ImportCtrl>(disk);
    // Each report overwrites the one before it, so the map ends with the final state of each
    // chapter, including its failure text. Passing the context object ties the lambda to that
    // object's thread and lifetime.
    QObject::connect(ctrl->stream(), &ProgressStream::progress, &context,
                     [this](const ResourceProgress& p) { last[p.chapter.chapterId.value_or(QString())] = p.chapter; });
    await(ctrl->start());
    importFolder = FileUtils::findPath(QLatin1String(FileUtils::kImport));
  }
  // The queue must be idle before the engine goes, and the engine and the services go before the
  // database they write to is closed. A test that leaves the queue paused with work in it would
  // hold up this wait.
  void TearDown() override {
    spinUntil([this] { return !ctrl->center().isRunning(); });
    ctrl.reset();
    platform::Services::reset();
    await(LocalDatabase::close());
  }

  // Imports each file as one chapter of book "i_book_1_t" and waits for the queue to empty.
  void importAll(const QStringList& sources) {
    // The book's row has to exist before its chapters run, since an import also writes to it: the
    // first test reads back the cover it was given.
    LocalBook book{.bookId = QStringLiteral("i_book_1_t"), .remote = 0};
    await(DatabaseService::insert(std::move(book)));
    ImportTask task{.bookId = QStringLiteral("i_book_1_t")};
    int n = 0;
    for (const QString& source : sources) {
      // Chapter ids follow the order of the sources, c0 for the first file, c1 for the second, and
      // the tests look up their results by these numbers.
      auto c = std::make_shared<LocalChatper>(LocalChatper{.chapterId = QStringLiteral("c%1").arg(n++),
                                                           .bookId = QStringLiteral("i_book_1_t"),
                                                           .basePath = importFolder,
                                                           .status = DownloadStatus::waiting});
      await(DatabaseService::insert(*c));
      // Chapters and sources are parallel lists: the entry at one index in the first belongs to
      // the entry at the same index in the second, so both must grow together.
      task.chapters << c;
      task.sources << source;
    }
    ctrl->center().commitTask(std::move(task));
    ASSERT_TRUE(spinUntil([this] { return !ctrl->center().isRunning(); }));
    await(DatabaseService::rawQuery("SELECT 1"));  // the writer's steps have landed
  }
  // A query by example: the two ids that are set are the condition. It looks in book "i_book_1_t",
  // so a chapter of another book needs a query of its own. Callers that use the result with ->
  // rely on the row being there.
  std::optional<LocalChatper> row(const QString& chapterId) {
    LocalChatper which{.chapterId = chapterId, .bookId = QStringLiteral("i_book_1_t")};
    return await(DatabaseService::selectOne(std::move(which)));
  }
  // Ordered by the sort column, so that a list of names taken from the result can be compared
  // directly with the expected page order.
  std::vector<LocalResources> files(const QString& chapterId) {
    LocalResources which{.chapterId = chapterId, .bookId = QStringLiteral("i_book_1_t")};
    return await(DatabaseService::selectList(std::move(which), {}, " ORDER BY sort"));
  }
  QString folderOf(const QString& chapterId) const { return importFolder + QStringLiteral("/i_book_1_t/") + chapterId; }

  QTemporaryDir dir;
  // The import controller's account and shelf: nobody signs in or collects here.
  UserService users;
  CollectionService shelf;
  QString importFolder;
  QObject context;
  testing_support::FaultyDisk disk;  // outlives the imports that write through it
  std::unique_ptr<ImportCtrl> ctrl;
  std::map<QString, LocalChatper> last;
};

TEST_F(ImportTest, EachKindOfFileBecomesItsChapterFilesAndRowsAndTheChosenFilesStayAsTheyWere) {
  // GBK text, cut into its part first as the controller does.
  const QString text = QStringLiteral("第一章 山中\n") + QString(200, QChar(0x6C34));
  // Calling the encoder gives a lazy proxy object; declaring the result as QByteArray makes the
  // conversion happen here. The bytes are kept to compare with the chosen file at the end.
  QStringEncoder gbk("GBK");
  const QByteArray gbkBytes = gbk(text);
  writeBytes(dir.path() + QStringLiteral("/in/长夜.txt"), gbkBytes);
  const QList<MyFile> parts = FileUtils::splitTxt(dir.path() + QStringLiteral("/in/长夜.txt"),
                                                  QStringLiteral("长夜.txt"), FileUtils::newPartsFolder());
  ASSERT_EQ(parts.size(), 1);
  // An EPUB: a cover page, then a page under another folder with two images.
  writeZip(dir.path() + QStringLiteral("/in/画.epub"),
           {{"vol.opf", package({"Text/cover.xhtml", "Text/p1.xhtml"})},
            {"Text/cover.xhtml", page({"../Images/cover.jpg"})},
            {"Text/p1.xhtml", page({"../Images/001.png", "../Images/002.png"})},
            {"Images/cover.jpg", png(5, 5)},
            {"Images/001.png", png(30, 40)},
            {"Images/002.png", png(31, 41)}});
  // A one-page PDF.
  {
    // The block matters: the painter is destroyed first and finishes the document, then the writer
    // closes the file. Without it the PDF would still be incomplete when it is read and imported
    // below.
    QPdfWriter writer(dir.path() + QStringLiteral("/in/文.pdf"));
    QPainter painter(&writer);
    painter.drawText(100, 100, QStringLiteral("page"));
  }
  // Neither audio file holds sound that could be played, just filler and a bare RIFF tag, yet both
  // are expected to finish: an audio file is taken without being decoded.
  writeBytes(dir.path() + QStringLiteral("/in/声.mp3"), QByteArray(3000, 'm'));
  writeBytes(dir.path() + QStringLiteral("/in/声.wav"), QByteArray("RIFF") + QByteArray(2000, 'w'));
  // What QPdfWriter produces is not known beforehand, so its bytes are read now for the comparison
  // after the import. The text needs no such reading, as gbkBytes already holds it.
  const QByteArray pdfBefore = readBytes(dir.path() + QStringLiteral("/in/文.pdf"));

  importAll({parts[0].path, dir.path() + QStringLiteral("/in/画.epub"), dir.path() + QStringLiteral("/in/文.pdf"),
             dir.path() + QStringLiteral("/in/声.mp3"), dir.path() + QStringLiteral("/in/声.wav")});

  // What one chapter should end with. The names are in sort order and their number is also the
  // expected completedNum. The media type is 1 for text, 0 for the pictures of an EPUB, 3 for a
  // PDF and 2 for audio.
  struct Expect {
    QString chapter;
    QStringList names;
    qint64 mediaType;
  };
  // The EPUB holds three pictures, but c1 expects two files and a completedNum of 2: the picture
  // of the cover page is not counted as a page.
  for (const Expect& e : {Expect{"c0", {"长夜_0.txt"}, 1}, Expect{"c1", {"001.png", "002.png"}, 0},
                          Expect{"c2", {"文.pdf"}, 3}, Expect{"c3", {"声.mp3"}, 2}, Expect{"c4", {"声.wav"}, 2}}) {
    const auto stored = row(e.chapter);
    ASSERT_TRUE(stored) << e.chapter.toStdString();
    EXPECT_EQ(stored->status, DownloadStatus::done)
        << e.chapter.toStdString() << " " << last[e.chapter].failure.value_or(QString()).toStdString();
    QStringList names;
    for (const LocalResources& f : files(e.chapter)) {
      names << f.fileName.value_or(QString());
      EXPECT_EQ(f.mediaType, e.mediaType);
      EXPECT_TRUE(QFileInfo::exists(folderOf(e.chapter) + QLatin1Char('/') + f.fileName.value_or(QString())));
    }
    EXPECT_EQ(names, e.names) << e.chapter.toStdString();
    EXPECT_EQ(stored->completedNum, e.names.size());
  }
  // The text part is UTF-8 now, and gone from the temporary folder.
  EXPECT_EQ(QString::fromUtf8(readBytes(folderOf("c0") + QStringLiteral("/长夜_0.txt"))), text);
  EXPECT_FALSE(QFileInfo::exists(parts[0].path));
  // Pages keep their size and order; the cover lies in the book's folder.
  const auto pages = files("c1");
  // Sorting starts at 1. The two pictures differ in both measures, 30 by 40 and 31 by 41, so
  // swapped pages or sizes would be noticed.
  EXPECT_EQ(pages[0].sort, 1);
  EXPECT_EQ(pages[1].sort, 2);
  EXPECT_EQ(pages[0].width, 30);
  EXPECT_EQ(pages[1].height, 41);
  // The cover keeps the name of its archive entry, although the bytes under that .jpg name are a
  // PNG.
  const QString cover = importFolder + QStringLiteral("/i_book_1_t/cover.jpg");
  EXPECT_EQ(row("c1")->chapterCover, cover);
  // The EPUB has no cover.png, so this one comes from the PDF. It lies beside the other cover and,
  // as the next check shows, did not replace it as the book's cover.
  EXPECT_TRUE(QFileInfo::exists(importFolder + QStringLiteral("/i_book_1_t/cover.png")));
  // The book took the first cover that came.
  LocalBook which{.bookId = QStringLiteral("i_book_1_t")};
  EXPECT_EQ(await(DatabaseService::selectOne(std::move(which)))->bookCover, cover);
  EXPECT_EQ(readBytes(dir.path() + QStringLiteral("/in/文.pdf")), pdfBefore);
  EXPECT_EQ(readBytes(dir.path() + QStringLiteral("/in/长夜.txt")), gbkBytes);
}

// All the bad files are queued ahead of good.epub in one task, so its success at the end shows
// that a failed chapter does not stop those behind it.
TEST_F(ImportTest, DamagedOrHostileFilesEndTheirChapterFailedWithTheReasonAndTheNextImportGoesOn) {
  const QString in = dir.path() + QStringLiteral("/in/");
  QDir().mkpath(in);
  writeZip(in + "good.epub", {{"vol.opf", package({"a.xhtml"})}, {"a.xhtml", page({"1.png"})}, {"1.png", png(2, 2)}});
  // The good archive is cut in half. A ZIP keeps its central directory at the end of the file, so
  // the first half has lost the index that is needed to find the entries.
  QByteArray truncated = readBytes(in + "good.epub");
  truncated.chop(truncated.size() / 2);
  writeBytes(in + "truncated.epub", truncated);
  // The closing tag lacks its final bracket. The picture it names does exist, so the XML is the
  // one thing wrong, and an importer that picked out the image anyway would be caught.
  writeZip(in + "badxml.epub",
           {{"vol.opf", package({"a.xhtml"})}, {"a.xhtml", "<html><img src='1.png'></html"}, {"1.png", png(2, 2)}});
  // The package names a page that the archive does not contain, so there is nothing to take
  // pictures from.
  writeZip(in + "nopage.epub", {{"other/vol.opf", package({"a.xhtml"})}});
  // The picture entry is one byte over the largest size allowed for an entry. Zeros compress to
  // very little, so the archive on disk stays small and its own size gives no warning.
  writeZip(in + "bomb.epub", {{"vol.opf", package({"a.xhtml"})},
                              {"a.xhtml", page({"big.png"})},
                              {"big.png", QByteArray(qsizetype(EpubArchive::kMaxEntrySize + 1), '\0')}});
  // In UTF-8 the byte E9 opens a sequence of three bytes, but an angle bracket follows where a
  // continuation byte would have to be, so the page cannot be valid UTF-8.
  writeZip(in + "latin1.epub", {{"vol.opf", package({"a.xhtml"})}, {"a.xhtml", QByteArray("<html>\xe9</html>")}});
  // Whose pages no reader could show: an EPUB with only a cover, PDFs that do not open.
  writeZip(in + "coveronly.epub",
           {{"vol.opf", package({"a.xhtml"})}, {"a.xhtml", page({"cover.png"})}, {"cover.png", png(2, 2)}});
  // It starts with a proper PDF header, so looking at the first bytes would not be enough to turn
  // it down; the document has to be opened.
  writeBytes(in + "garbage.pdf", QByteArray("%PDF-1.4\nnot really a document\n").repeated(20));
  writeBytes(in + "empty.pdf", QByteArray());
  struct Failed {
    QString file;
    QString reason;  // a part of it; "" for any
  };
  const Failed failed[] = {
      {"truncated.epub", ""},
      {"badxml.epub", "malformed XML"},
      {"bomb.epub", ""},
      {"latin1.epub", "not UTF-8"},
      {"nopage.epub", "未找到可导入的图片"},
      {"coveronly.epub", "未找到可导入的图片"},
      {"garbage.pdf", "PDF"},
      {"empty.pdf", "PDF"},
  };
  // Position in the table is chapter number: truncated.epub becomes c0, garbage.pdf c6 and
  // empty.pdf c7. A row added in the middle of the table moves the numbers after it, including the
  // c6 that is written out below.
  QStringList sources;
  for (const Failed& f : failed) sources << in + f.file;
  importAll(sources << in + "good.epub");
  for (int i = 0; i < int(std::size(failed)); ++i) {
    const QString id = QStringLiteral("c%1").arg(i);
    SCOPED_TRACE(failed[i].file.toStdString());
    EXPECT_EQ(row(id)->status, DownloadStatus::failed) << "never done and empty";
    const QString reason = last[id].failure.value_or(QString());
    // Needed besides the next check, because every string contains the empty string: for the rows
    // that give "" as their reason, this line is what demands some text.
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_TRUE(reason.contains(failed[i].reason)) << reason.toStdString();
    // The reason reaches the interface by the progress stream and the records by the writer; both
    // must carry the same words.
    EXPECT_EQ(row(id)->failure, last[id].failure) << "the reason is kept with the row";
    EXPECT_TRUE(files(id).empty());
  }
  EXPECT_EQ(filesBelow(folderOf("c6")), QStringList()) << "no copy of a PDF that does not open";
  // The table has eight rows, c0 to c7, so the good file that was appended last is c8.
  const QString good = QStringLiteral("c%1").arg(std::size(failed));
  EXPECT_EQ(row(good)->status, DownloadStatus::done);
  EXPECT_EQ(files(good).size(), 1u);
}

// Files as users have them: an EPUB laid out as the standard says, with a cover
// named "..cover..png"; a PDF of text only, which paints no page ground; a UTF-16
// text that starts with its byte-order mark.
TEST_F(ImportTest, RealWorldFilesImportTheirPagesCoverAndText) {
  const QString in = dir.path() + QStringLiteral("/in/");
  ASSERT_TRUE(testing_support::writeStandardEpub(in + "画册.epub", 3));
  ASSERT_TRUE(testing_support::writeTextOnlyPdf(in + "说明书.pdf", {QStringLiteral("第一页 只有文字"), "2"}));
  // Each repeat is 7 + 11 = 18 characters, so the text has 36,000, stored as 72,000 bytes plus the
  // two of the mark. Taking each byte for a character would double the length, which the check for
  // a single part is there to catch.
  const QString text = QStringLiteral("第一章 来信\n见字如面，近来可好。\n").repeated(2000);
  ASSERT_TRUE(testing_support::writeUtf16Text(in + "长信.txt", text));
  const QList<MyFile> parts =
      FileUtils::splitTxt(in + "长信.txt", QStringLiteral("长信.txt"), FileUtils::newPartsFolder());
  ASSERT_EQ(parts.size(), 1) << "one part of its own text, not Latin-1 of twice the length";

  importAll({in + "画册.epub", in + "说明书.pdf", parts[0].path});

  EXPECT_EQ(row("c0")->status, DownloadStatus::done) << last["c0"].failure.value_or(QString()).toStdString();
  QStringList names;
  QList<qint64> widths;
  for (const LocalResources& f : files("c0")) {
    names << f.fileName.value_or(QString());
    widths << f.width.value_or(0);
  }
  EXPECT_EQ(names, testing_support::StandardEpub::pageNames(3));
  // The widths differ by one from page to page, so this proves that each name goes with its own
  // picture and that the order is kept.
  EXPECT_EQ(widths, QList<qint64>({300, 301, 302}));
  // The dots in the cover's name are part of the name and not steps to a parent folder: it must be
  // neither refused nor changed, and must end as a plain file in the book's folder.
  const QString epubCover = importFolder + QStringLiteral("/i_book_1_t/") + testing_support::StandardEpub::kCover;
  EXPECT_TRUE(QFileInfo(epubCover).isFile());
  EXPECT_EQ(row("c0")->chapterCover, epubCover);

  // The PDF's cover is its first page on paper: opaque white where no text is.
  EXPECT_EQ(row("c1")->status, DownloadStatus::done) << last["c1"].failure.value_or(QString()).toStdString();
  const QImage cover(importFolder + QStringLiteral("/i_book_1_t/cover.png"));
  ASSERT_FALSE(cover.isNull());
  // Both points lie two pixels in from their edges. Comparing colours includes alpha, so a page
  // left transparent where nothing was painted would fail here even if a viewer showed it as
  // white.
  for (const QPoint corner : {QPoint(2, 2), QPoint(cover.width() - 3, cover.height() - 3)})
    EXPECT_EQ(cover.pixelColor(corner), QColor(Qt::white)) << corner.x() << "," << corner.y();
  // Samples every second pixel in both directions and keeps the darkest grey. On a blank page it
  // would stay at 255; ink has to bring it below 128.
  int darkest = 255;
  for (int y = 0; y < cover.height(); y += 2)
    for (int x = 0; x < cover.width(); x += 2) darkest = std::min(darkest, qGray(cover.pixel(x, y)));
  EXPECT_LT(darkest, 128) << "its text is drawn";

  EXPECT_EQ(row("c2")->status, DownloadStatus::done);
  EXPECT_EQ(QString::fromUtf8(readBytes(folderOf("c2") + QStringLiteral("/长信_0.txt"))), text);
}

TEST_F(ImportTest, ChaptersLeftImportingByAKilledRunAreMarkedFailedAtTheNextStart) {
  // The rows are written straight to the database and never queued, just as a process that ended
  // halfway would leave them. "w" and "r" are unfinished states, while 3 is the finished one, so
  // "d" must come through unchanged.
  for (const auto& [id, status] : std::vector<std::pair<QString, qint64>>{{"w", 0}, {"r", 1}, {"d", 3}}) {
    LocalChatper c{.chapterId = id,
                   .bookId = QStringLiteral("i_book_1_t"),
                   .basePath = importFolder,
                   .status = static_cast<DownloadStatus>(status)};
    await(DatabaseService::insert(std::move(c)));
  }
  // This row is also running and has the same base folder, but its book is not an imported one.
  // The start must leave it alone, so neither status nor folder is enough to tell whose chapter it
  // is.
  LocalChatper remote{.chapterId = QStringLiteral("x"),
                      .bookId = QStringLiteral("b9"),
                      .basePath = importFolder,
                      .status = DownloadStatus::running};
  await(DatabaseService::insert(std::move(remote)));
  // SetUp has already started this engine once; the second call plays the next launch, so start
  // has to cope with being called again.
  await(ctrl->start());
  for (const char* id : {"w", "r"}) {
    EXPECT_EQ(row(id)->status, DownloadStatus::failed) << id;
    EXPECT_EQ(row(id)->failure, QStringLiteral("导入已中断")) << id << ": the records say why";
  }
  EXPECT_EQ(row("d")->status, DownloadStatus::done);
  // An optional without a value does not equal an empty string, so this also says that the column
  // reads back as set and empty.
  EXPECT_EQ(row("d")->failure, QString());
  LocalChatper which{.chapterId = QStringLiteral("x"), .bookId = QStringLiteral("b9")};
  EXPECT_EQ(await(DatabaseService::selectOne(std::move(which)))->status, DownloadStatus::running);
}

// Stands in for the dialogs: it agrees at once and offers no file. The tests that use it hand
// their files to the controller directly.
class ScriptedPicker final : public ImportPicker {
 public:
  QCoro::Task<bool> askConsent() override { co_return true; }
  QCoro::Task<QList<MyFile>> pickFiles() override { co_return QList<MyFile>{}; }
};

TEST_F(ImportTest, FilesAreGroupedByKindAndTextsOfOneNameAreCutApart) {
  const QString in = dir.path() + QStringLiteral("/in/");
  // Two files of one name in different folders, each filled with its own relative path, so that
  // their parts can be told apart later by content. The other names picked below are never written
  // to disk.
  for (const QString& name : {QStringLiteral("a/book.txt"), QStringLiteral("b/book.txt")})
    writeBytes(in + name, name.toUtf8().repeated(10));
  LocalbookController controller(users, shelf, StorageService::to(), std::make_unique<ScriptedPicker>());
  QList<MyFile> picked;
  for (const char* name : {"alpha.pdf", "beta.mp3", "a/book.txt", "gamma.epub", "b/book.txt", "UPPER.PDF", "x.doc"})
    picked << MyFile::fromPath(in + name);
  const auto groups = await(controller.groupByFileType(picked));
  QStringList types;
  for (const auto& [type, list] : groups) types << type;
  // Groups come in the order in which their kind first appears: the PDF opens "1", the audio "4",
  // the text "2". With two entries in "1" and gamma.epub as the second, UPPER.PDF is not among
  // them, and x.doc opens no group of its own.
  EXPECT_EQ(types, QStringList({"1", "4", "2"}));
  const QList<MyFile>& comics = *groups.find(QStringLiteral("1"));
  ASSERT_EQ(comics.size(), 2);
  EXPECT_EQ(comics[1].name, QStringLiteral("gamma.epub"));
  const QList<MyFile>& texts = *groups.find(QStringLiteral("2"));
  ASSERT_EQ(texts.size(), 2);
  // Both first parts get the same name, so they have to lie in different folders. Reading the
  // second one back shows that neither has overwritten the other.
  EXPECT_EQ(texts[0].name, QStringLiteral("book_0.txt"));
  EXPECT_EQ(texts[1].name, QStringLiteral("book_0.txt"));
  EXPECT_NE(texts[0].path, texts[1].path);
  EXPECT_EQ(readBytes(texts[1].path), QByteArray("b/book.txt").repeated(10));

  const QString first = await(LocalbookController::newBookId(QStringLiteral("2")));
  const QString second = await(LocalbookController::newBookId(QStringLiteral("2")));
  EXPECT_NE(first, second);
  // The pattern is there for its length: 9 characters of prefix and 14 of time make 23. Both ids
  // share these, so what sets them apart comes after them.
  EXPECT_TRUE(second.startsWith(first.left(QStringLiteral("i_book_2_yyyyMMddHHmmss").size())));
}

TEST_F(ImportTest, TheLimitsOfTheTabAreCountedOncePerAction) {
  // Services owns this account, so the reference stays good until TearDown resets them, by which
  // time the controller is gone.
  UserService& signedOut = platform::Services::put(std::make_unique<UserService>());
  LocalbookController controller(signedOut, shelf, StorageService::to(), std::make_unique<ScriptedPicker>());
  // Two stored books are what the quantities in the cases are measured against.
  for (const QString& id : {QStringLiteral("i_book_1_a"), QStringLiteral("i_book_1_b")}) {
    LocalBook book{.bookId = id, .remote = 0};
    await(DatabaseService::insert(std::move(book)));
  }
  struct Case {
    std::optional<ImportPageConfig> config;
    bool allowed;
  };
  // No configuration at all means no import, while a default one allows it. Restriction 1 without
  // a quantity refuses; with a bookQuantity of 3 it allows, since two books are stored and one
  // more fits.
  for (const Case& c :
       {Case{std::nullopt, false}, Case{ImportPageConfig{.restriction = 0}, true},
        Case{ImportPageConfig{.restriction = 2}, true}, Case{ImportPageConfig{.restriction = 1}, false},
        Case{ImportPageConfig{.bookQuantity = 3, .restriction = 1}, true}, Case{ImportPageConfig{}, true}}) {
    EXPECT_EQ(await(controller.verifyImportBookPermissions(c.config)), c.allowed)
        << (c.config ? c.config->toString().toStdString() : "none");
  }
  // Chapters count per book: none yet in a new book.
  EXPECT_TRUE(await(controller.verifyImportChapterPermissions(
      QStringLiteral("i_book_1_a"), ImportPageConfig{.chapterQuantity = 1, .restriction = 1})));
}

}  // namespace

namespace {

// The import queue, keeping the command of every answer as the worker held it.
class AnsweredImportCenter : public ImportCenter {
 public:
  // One entry for each chapter answered, in the order of the answers. The test reads it after the
  // queue has gone idle.
  QStringList tokens;

 protected:
  // Lets the real import run to its answer and then looks into the command. std::get throws if the
  // answer holds another kind of command, so this class suits chapters that end in an added file.
  QCoro::Task<HandlerResult> runChapter(std::shared_ptr<Queued> task, int index) override {
    HandlerResult answer = co_await ImportCenter::runChapter(std::move(task), index);
    tokens << std::get<ImportAddCommand>(answer.command).token;
    co_return answer;
  }
};

TEST_F(ImportTest, EveryImportCommandCarriesTheInterfaceThreadsTokenToTheWorker) {
  writeBytes(dir.path() + QStringLiteral("/in/a.mp3"), QByteArray(64, 'a'));
  writeBytes(dir.path() + QStringLiteral("/in/b.mp3"), QByteArray(64, 'b'));
  // A queue of its own is needed to see the answers, so ctrl is not used here. No book or chapter
  // rows are stored first, as the test looks at the commands alone. The queue is a local object
  // and must be idle before the test leaves.
  AnsweredImportCenter center;
  ImportTask task{.bookId = QStringLiteral("i_book_1_t")};
  for (const QString& name : {QStringLiteral("a"), QStringLiteral("b")}) {
    task.chapters << std::make_shared<LocalChatper>(LocalChatper{.chapterId = name,
                                                                 .bookId = QStringLiteral("i_book_1_t"),
                                                                 .basePath = importFolder,
                                                                 .status = DownloadStatus::waiting});
    task.sources << dir.path() + QStringLiteral("/in/") + name + QStringLiteral(".mp3");
  }
  center.commitTask(std::move(task));
  ASSERT_TRUE(spinUntil([&] { return !center.isRunning(); }));
  const QString token = platform::rootThreadToken();
  EXPECT_FALSE(token.isEmpty());
  EXPECT_EQ(center.tokens, QStringList({token, token}));

  // The token belongs to the interface thread: asked elsewhere there is none.
  QString elsewhere = QStringLiteral("unset");
  QThread* other = QThread::create([&] { elsewhere = platform::rootThreadToken(); });
  other->start();
  // The wait must come before the delete, as a QThread may not be destroyed while it runs, and
  // before elsewhere is read, as the other thread writes to it.
  other->wait();
  delete other;
  EXPECT_EQ(elsewhere, QString());
}

}  // namespace

namespace {

TEST_F(ImportTest, APausedQueueImportsNothingUntilItIsResumed) {
  writeBytes(dir.path() + QStringLiteral("/in/a.mp3"), QByteArray(64, 'a'));
  LocalBook book{.bookId = QStringLiteral("i_book_1_t"), .remote = 0};
  await(DatabaseService::insert(std::move(book)));
  auto c = std::make_shared<LocalChatper>(LocalChatper{.chapterId = QStringLiteral("a"),
                                                       .bookId = QStringLiteral("i_book_1_t"),
                                                       .basePath = importFolder,
                                                       .status = DownloadStatus::waiting});
  await(DatabaseService::insert(*c));
  // Pausing comes before the commit; the other way round the chapter could already have started.
  await(ctrl->center().pause());
  ctrl->center().commitTask(ImportTask{QStringLiteral("i_book_1_t"), {c}, {dir.path() + QStringLiteral("/in/a.mp3")}});
  await(DatabaseService::rawQuery("SELECT 1"));
  // A paused queue that still holds a task counts as running. Waiting for it to become idle can
  // therefore succeed only after resume, which also holds for the wait in TearDown.
  EXPECT_TRUE(ctrl->center().isRunning());
  EXPECT_TRUE(files(QStringLiteral("a")).empty());
  EXPECT_NE(row(QStringLiteral("a"))->status, DownloadStatus::done);
  ctrl->center().resume();
  ASSERT_TRUE(spinUntil([this] { return !ctrl->center().isRunning(); }));
  await(DatabaseService::rawQuery("SELECT 1"));
  EXPECT_EQ(row(QStringLiteral("a"))->status, DownloadStatus::done);
  EXPECT_EQ(files(QStringLiteral("a")).size(), 1u);
}

}  // namespace

namespace {

TEST_F(ImportTest, AFullDiskFailsTheImportWithItsReasonLeavesNoFileAndTellsTheUser) {
  const QString in = dir.path() + QStringLiteral("/in/");
  const QByteArray audio(300'000, 'm');
  writeBytes(in + "声.mp3", audio);
  // A spy records what is emitted after it was made, so it has to exist before the import starts.
  QSignalSpy told(&platform::DiskFullNotice::instance(), &platform::DiskFullNotice::diskFull);
  // Only writes that go through this disk object fail, and only below the import folder. The
  // source was written before with a plain QFile, and the engine got the object in SetUp.
  disk.fillUnder({importFolder});
  importAll({in + "声.mp3"});
  disk.makeRoom();
  EXPECT_EQ(row("c0")->status, DownloadStatus::failed);
  EXPECT_TRUE(last["c0"].failure.value_or(QString()).startsWith(QStringLiteral("磁盘空间不足")))
      << last["c0"].failure.value_or(QString()).toStdString();
  EXPECT_TRUE(files("c0").empty());
  EXPECT_EQ(filesBelow(folderOf("c0")), QStringList()) << "no cut copy nor a file written beside";
  EXPECT_EQ(readBytes(in + "声.mp3"), audio);
  // The notice may arrive later than the end of the queue, so it is waited for and not just
  // checked.
  EXPECT_TRUE(spinUntil([&] { return !told.isEmpty(); }));
}

// Through the controller, as a pick or an opened file arrives: a text that cannot
// be cut, and a folder named like a book, end as a failed chapter with the reason.
TEST_F(ImportTest, AFolderNamedLikeABookOrATextThatCannotBeCutImportsAsAFailedChapterWithItsReason) {
  // The controller is handed no engine, so the one it should use is placed in Services. It shares
  // the fixture's disk, which lets the full-disk case reach it.
  ImportCtrl& engine = platform::Services::put(std::make_unique<ImportCtrl>(disk));
  await(engine.start());
  // Keyed by book id, because the controller makes up the ids and the test cannot know them
  // beforehand. The map is cleared for each case, so its first entry belongs to the book just
  // imported.
  std::map<QString, LocalChatper> seen;
  QObject::connect(engine.stream(), &ProgressStream::progress, &context,
                   [&](const ResourceProgress& p) { seen[p.chapter.bookId.value_or(QString())] = p.chapter; });
  const QString in = dir.path() + QStringLiteral("/in/");
  const QString tmp = FileUtils::findPath(QLatin1String(FileUtils::kTmp));
  struct Case {
    QString name;
    bool folder;
    bool fullDisk;
    QString reason;
  };
  const Case cases[] = {
      {QStringLiteral("目录.txt"), true, false, QStringLiteral("不是可以读取的文件")},
      {QStringLiteral("目录.pdf"), true, false, QStringLiteral("不是可以读取的文件")},
      {QStringLiteral("长书.txt"), false, true, QStringLiteral("磁盘空间不足")},
  };
  LocalbookController controller(users, shelf, StorageService::to(), std::make_unique<ScriptedPicker>());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    seen.clear();
    if (c.folder) {
      QDir().mkpath(in + c.name);
    } else {
      // Each of these characters takes three bytes in UTF-8, which makes a file of 750,000 bytes.
      writeBytes(in + c.name, QString(250'000, QChar(0x6C34)).toUtf8());
    }
    // Only the temporary folder is full. The text thus fails while it is being cut, before any
    // part exists for the engine to import.
    if (c.fullDisk) disk.fillUnder({tmp});
    await(controller.importBook({MyFile::fromPath(in + c.name)}));
    disk.makeRoom();
    // Both conditions are needed: just after the import call the queue may not have started, and
    // an idle queue alone would then look like a finished one.
    ASSERT_TRUE(spinUntil([&] { return !seen.empty() && !engine.center().isRunning(); }));
    await(DatabaseService::rawQuery("SELECT 1"));
    const LocalChatper& ended = seen.begin()->second;
    EXPECT_TRUE(ended.failure.value_or(QString()).contains(c.reason))
        << ended.failure.value_or(QString()).toStdString();
    LocalChatper which{.bookId = ended.bookId};
    const std::vector<LocalChatper> stored = await(DatabaseService::selectList(std::move(which)));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front().status, DownloadStatus::failed) << "a failure is not shown as a finished book";
    // The chapter carries the name of the chosen file and not that of a part such as "长书_0.txt",
    // since no part came out of it.
    EXPECT_EQ(stored.front().chatperName, c.name);
    EXPECT_TRUE(files(ended.chapterId.value_or(QString())).empty());
    EXPECT_EQ(filesBelow(tmp), QStringList()) << "no part is left behind";
  }
}

// Returns the same files at each pick, for the path on which the controller asks for files itself
// instead of being handed them.
class PickedFiles final : public ImportPicker {
 public:
  explicit PickedFiles(QList<MyFile> files) : files_(std::move(files)) {}
  QCoro::Task<bool> askConsent() override { co_return true; }
  QCoro::Task<QList<MyFile>> pickFiles() override { co_return files_; }

 private:
  QList<MyFile> files_;
};

// However an import of texts ends, the folder of its parts in Downloads/tmp goes with it.
TEST_F(ImportTest, EveryImportOfTextsLeavesNothingInTheTemporaryFolder) {
  // The same engine that the controller uses, so that pausing it and looking into its queue below
  // act on the controller's imports.
  ImportCtrl& engine = ImportCtrl::getInstance();
  await(engine.start());
  const QString in = dir.path() + QStringLiteral("/in/");
  writeBytes(in + "信.txt", QStringLiteral("见字如面。\n").repeated(50).toUtf8());
  writeBytes(in + "空.txt", QByteArray());
  const QString tmp = FileUtils::findPath(QLatin1String(FileUtils::kTmp));
  // Folders are listed as well as files: an emptied parts folder that was left standing counts as
  // a leftover, and filesBelow would not see it.
  const auto tmpHolds = [&] { return QDir(tmp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); };
  // The queue may not have started yet when an import call returns: wait for the folder.
  const auto emptied = [&](const char* how) {
    EXPECT_TRUE(spinUntil([&] { return tmpHolds().isEmpty(); })) << how << ": " << tmpHolds().join(' ').toStdString();
    EXPECT_TRUE(spinUntil([&] { return !engine.center().isRunning(); }));
    await(DatabaseService::rawQuery("SELECT 1"));
  };
  // The controller picks the book ids, so a book is looked up by its name, which for a text is
  // that of its part. An empty result means that there is no such book.
  const auto bookOf = [&](const QString& name) {
    LocalBook which{.bookName = name};
    const std::optional<LocalBook> book = await(DatabaseService::selectOne(std::move(which)));
    return book ? book->bookId.value_or(QString()) : QString();
  };
  LocalbookController controller(users, shelf, StorageService::to(),
                                 std::make_unique<PickedFiles>(QList<MyFile>{MyFile::fromPath(in + "信.txt")}));

  // Imported to its end, and an empty text, which gives no part and no book.
  await(controller.importBook({MyFile::fromPath(in + "信.txt"), MyFile::fromPath(in + "空.txt")}));
  emptied("imported");
  EXPECT_TRUE(bookOf(QStringLiteral("空_0.txt")).isEmpty());
  const QString imported = bookOf(QStringLiteral("信_0.txt"));
  ASSERT_FALSE(imported.isEmpty());

  // Deleted while it waits in the queue: its part never reaches the worker.
  await(engine.center().pause());
  await(controller.importBook({MyFile::fromPath(in + "信.txt")}));
  ASSERT_TRUE(spinUntil([&] { return engine.center().queue().size() == 1; }));
  // A copy of the id, because the queue entry it comes from is about to be removed by the
  // deletion.
  const QString waiting = engine.center().queue().front()->bookId;
  await(engine.deleteBook(waiting));
  engine.center().resume();
  emptied("deleted before it ran");

  // Added to a book of pictures: no chapter takes the text, nothing waits for the next start.
  LocalBook comics{.bookId = QStringLiteral("i_book_1_t"), .bookType = QStringLiteral("1"), .remote = 0};
  await(controller.importChapter(comics, ImportPageConfig{.restriction = 0}));
  emptied("the wrong kind for the book");
}

// What a run killed while it imported leaves in the temporary folder goes at
// the next start, and nothing else there: not a user's file, not what a link points at.
TEST_F(ImportTest, PartsLeftByAKilledImportAreRemovedAtTheNextStartAndNothingElse) {
  const QString tmp = FileUtils::findPath(QLatin1String(FileUtils::kTmp));
  // Parts folders are recognised by the form of their name, digits, an underscore and digits. This
  // one holds nothing but parts, so it must disappear completely.
  const QString left = tmp + QStringLiteral("/1765900000000_3/");
  writeBytes(left + "长夜_0.txt", QByteArray(20'000, 'a'));
  writeBytes(left + "长夜_1.txt", QByteArray(20'000, 'b'));
  // A parts folder into which a user's file has found its way: the part goes, but the file stays
  // and so must the folder around it.
  const QString mixed = tmp + QStringLiteral("/1765900000001_4/");
  writeBytes(mixed + "书_0.txt", "part");
  writeBytes(mixed + "mine.doc", "a user's");
  const QString outside = dir.path() + QStringLiteral("/outside/");
  writeBytes(outside + "书_0.txt", "the user's own");
  const QStringList kept = {tmp + "/notes.txt", tmp + "/mine/书_0.txt", mixed + "mine.doc", outside + "书_0.txt"};
  writeBytes(tmp + "/notes.txt", "notes");
  writeBytes(tmp + "/mine/书_0.txt", "a folder not named as parts folders are");
  // Two links that look like leftovers by name, one in place of a parts folder and one in place of
  // a part. Following either while cleaning up would delete the user's own file outside.
  ASSERT_TRUE(QFile::link(outside, tmp + "/1765900000002_5"));
  ASSERT_TRUE(QFile::link(outside + "书_0.txt", mixed + "链_0.txt"));
  // A chapter that was still running when its process ended. The same start that clears the parts
  // has to mark it failed.
  LocalChatper importing{.chapterId = QStringLiteral("c0"),
                         .bookId = QStringLiteral("i_book_2_t"),
                         .basePath = importFolder,
                         .status = DownloadStatus::running};
  await(DatabaseService::insert(std::move(importing)));

  await(ctrl->start());
  EXPECT_FALSE(QFileInfo::exists(left)) << "the parts and their folder are gone";
  EXPECT_FALSE(QFileInfo::exists(mixed + "书_0.txt"));
  for (const QString& path : kept) EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
  // Both checks look at the links themselves, whereas exists follows a link to its target;
  // together they show that neither end was touched.
  EXPECT_TRUE(QFileInfo(tmp + "/1765900000002_5").isSymLink());
  EXPECT_TRUE(QFileInfo(mixed + "链_0.txt").isSymLink());
  LocalChatper which{.chapterId = QStringLiteral("c0"), .bookId = QStringLiteral("i_book_2_t")};
  EXPECT_EQ(await(DatabaseService::selectOne(std::move(which)))->status, DownloadStatus::failed);
}

TEST_F(ImportTest, ABookIdTakenByAnotherRunOrAStoredBookIsNeverGivenAgain) {
  const QString stamp = platform::Clock::now().toString(QStringLiteral("yyyyMMddHHmmss"));
  const QString taken = QStringLiteral("i_book_2_") + stamp;
  // Another copy of the client made this book's folder; a stored book has the next id.
  ASSERT_TRUE(QDir(importFolder).mkdir(taken));
  await(DatabaseService::insert(LocalBook{.bookId = taken + QStringLiteral("_1"), .remote = 0}));
  QSet<QString> ids;
  for (int i = 0; i < 3; ++i) {
    const QString id = await(LocalbookController::newBookId(QStringLiteral("2")));
    EXPECT_NE(id, taken);
    EXPECT_NE(id, taken + QStringLiteral("_1"));
    EXPECT_TRUE(id.startsWith(QStringLiteral("i_book_2_")));
    // The folder exists as soon as the id is returned, which is what keeps the next call, or
    // another running copy, from taking the same id. While the clock still shows the second of the
    // stamp, the plain id and "_1" are both gone and the first new one has to end differently.
    EXPECT_TRUE(QFileInfo(importFolder + QLatin1Char('/') + id).isDir()) << "reserved for this book";
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 3);
}

}  // namespace
