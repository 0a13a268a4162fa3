// The local shelf as a person uses it: the tab's import tile, the one-time consent,
// the real file dialog, then a tap on the imported book, which opens its reader from
// the file, offline.

#include "common/utils/tools/receive_sharing.h"
#include "pages/comic/controller/comic_read_controller.h"
#include "pages/comic/pdf/pdf_page_view.h"
#include "pages/comic/read_page.h"
#include "pages/local/local_book_page.h"
#include "pages/local/local_page_item.h"
#include "pages/local/localbook_controller.h"
#include "pages/text/read_book_controller.h"
#include "pages/text/read_book_page.h"
#include "support/flow/flow_fixture.h"
#include "support/real_files.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace {

using flow::named;

class LocalShelfFlow : public flow::FlowTest {
 protected:
  LocalBookPage* shelf() { return me().window()->findChild<LocalBookPage*>(); }

  // The tab's import tile, its consent and the file dialog, choosing `path`. The dialog
  // is a window of its own, driven as its buttons and list would be.
  ::testing::AssertionResult importThroughTheDialog(const QString& path) {
    ::testing::AssertionResult step = me().click("本地");
    if (step) step = me().click(named("importTile"));
    if (step) step = me().click("确认");  // the consent comes first
    if (!step) return step;
    QFileDialog* dialog = nullptr;
    step = me().waitUntil(
        [&] {
          for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) dialog = d;
          return dialog != nullptr;
        },
        QStringLiteral("the file dialog"));
    if (!step) return step;
    // The dialog lists the folder on a thread of its own: the file is chosen once it is listed.
    dialog->setDirectory(QFileInfo(path).absolutePath());
    auto* listing = dialog->findChild<QFileSystemModel*>();
    if (!listing) return ::testing::AssertionFailure() << "the dialog has no file list";
    step = me().waitUntil(
        [&] {
          const QModelIndex file = listing->index(path);
          return file.isValid() && listing->fileInfo(file).isFile();
        },
        QStringLiteral("the file listed"));
    if (!step) return step;
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    QAbstractButton* open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
    if (!open) return ::testing::AssertionFailure() << "the dialog has no open button";
    // The whole path typed into the name field, as a person may: it names the file
    // whatever folder the dialog is still taking in.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name) return ::testing::AssertionFailure() << "the dialog has no name field";
    step = me().waitUntil(
        [&] {
          if (!open->isEnabled() || name->text() != path) name->setText(path);
          return open->isEnabled();
        },
        QStringLiteral("the dialog has found the file"));
    if (step) QTest::mouseClick(open, Qt::LeftButton);
    return step;
  }

  // The one imported book, its import ended.
  ::testing::AssertionResult imported() {
    return me().waitUntil(
        [&] {
          const QList<LocalbookVO>& books = shelf()->controller()->localBooks();
          return books.size() == 1 && books.front().finished && books.front().chapter &&
                 shelf()->findChild<LocalPageItem*>() != nullptr;
        },
        QStringLiteral("the chosen file imported"));
  }

  QTemporaryDir in;
};

// A PDF of text only, as QPdfWriter and most text PDFs leave it: no page ground. Its
// pages read as black on white paper, not on the reader's dark ground.
TEST_F(LocalShelfFlow, ImportAPdfAndOpenItOnWhitePaper) {
  ASSERT_TRUE(in.isValid());
  const QString pdf = in.filePath(QStringLiteral("山水.pdf"));
  ASSERT_TRUE(testing_support::writeTextOnlyPdf(pdf, {QStringLiteral("第一页"), QStringLiteral("第二页")}));
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(importThroughTheDialog(pdf));
  ASSERT_TRUE(imported());
  EXPECT_EQ(shelf()->controller()->localBooks().front().book.bookType, QStringLiteral("1"));
  me().shot("imported");

  // Read from the file: the service is not asked.
  service.clearLog();
  ASSERT_TRUE(me().click(flow::containing("山水")));
  ASSERT_TRUE(me().waitForRoute("/read"));
  ReadPage* reader = me().window()->findChild<ReadPage*>();
  ASSERT_NE(reader, nullptr);
  ComicReadController* controller = reader->readController();
  // The list's entries live in views of their own, not under the page.
  QPointer<PdfPageView> shown;
  const auto pageShown = [&] {
    for (QWidget* w : QApplication::allWidgets())
      if (auto* page = dynamic_cast<PdfPageView*>(w); page && page->isVisible() && !page->shownImage().isNull())
        shown = page;
    return shown != nullptr;
  };
  ASSERT_TRUE(me().waitUntil([&] { return !controller->dataCache().isEmpty() || controller->networkError(); },
                             QStringLiteral("the chapter loaded")));
  EXPECT_FALSE(controller->networkError());
  ASSERT_TRUE(me().waitUntil(pageShown, QStringLiteral("a page rendered")));
  ASSERT_TRUE(shown);
  EXPECT_TRUE(service.requestsTo("/portal/obtainingResources").empty());

  const QImage page = shown->shownImage();
  EXPECT_EQ(page.pixelColor(2, 2), QColor(Qt::white)) << "the page's ground is paper";
  // On screen, the middle of the view (the page lies centred on the reader's ground) is
  // white once the reader's loading ring has made way for the page.
  const auto brightnessOnScreen = [&] {
    const QRect view(me().window()->mapFromGlobal(shown->mapToGlobal(QPoint(0, 0))), shown->size());
    const QRect onScreen = QRect(0, 0, view.width() / 2, view.height() / 4)
                               .translated(view.center() - QPoint(view.width() / 4, view.height() / 8))
                               .intersected(me().window()->rect());
    if (onScreen.isEmpty()) return qint64(0);
    const QImage screen = me().window()->grab(onScreen).toImage();
    qint64 brightness = 0;
    for (int y = 0; y < screen.height(); ++y)
      for (int x = 0; x < screen.width(); ++x) brightness += qGray(screen.pixel(x, y));
    return brightness / (qint64(screen.width()) * screen.height());
  };
  EXPECT_TRUE(me().waitUntil([&] { return shown && brightnessOnScreen() > 200; }, "white paper on screen"))
      << "mean brightness " << brightnessOnScreen();
  me().shot("pdf-page");
}

// An EPUB laid out as the standard says (its package named by META-INF/container.xml,
// its cover image "..cover..png") imports its pages and opens on the first of them.
TEST_F(LocalShelfFlow, ImportAStandardEpubAndOpenItsFirstPage) {
  ASSERT_TRUE(in.isValid());
  const QString epub = in.filePath(QStringLiteral("画册.epub"));
  ASSERT_TRUE(testing_support::writeStandardEpub(epub, 3));
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(importThroughTheDialog(epub));
  ASSERT_TRUE(imported());
  const DbRows book = rows(QStringLiteral("SELECT book_cover FROM local_book"));
  ASSERT_EQ(book.size(), 1u);
  EXPECT_TRUE(book.front()
                  .text("book_cover")
                  .value_or(QString())
                  .endsWith(QLatin1String(testing_support::StandardEpub::kCover)));
  const DbRows chapter = rows(QStringLiteral("SELECT status, completed_num FROM local_chapter"));
  ASSERT_EQ(chapter.size(), 1u);
  EXPECT_EQ(chapter.front().integer("status"), 3);
  EXPECT_EQ(chapter.front().integer("completed_num"), 3);
  me().shot("imported-epub");

  ASSERT_TRUE(me().click(flow::containing("画册")));
  ASSERT_TRUE(me().waitForRoute("/read"));
  ASSERT_TRUE(me().waitUntil(
      [&] {
        for (QWidget* w : QApplication::allWidgets())
          if (auto* picture = dynamic_cast<PagePicture*>(w);
              picture && me().sees(picture) && picture->face() == PagePicture::Face::image)
            return true;
        return false;
      },
      QStringLiteral("a page of the book on screen")));
  ComicReadController* controller = me().window()->findChild<ReadPage*>()->readController();
  EXPECT_FALSE(controller->networkError());
  me().shot("epub-page");
}

// A UTF-16 text with its byte-order mark reads as its text.
TEST_F(LocalShelfFlow, ImportAUtf16TextAndReadIt) {
  ASSERT_TRUE(in.isValid());
  const QString txt = in.filePath(QStringLiteral("家书.txt"));
  const QString text = QStringLiteral("见字如面\n近来天凉，记得添衣。\n").repeated(30);
  ASSERT_TRUE(testing_support::writeUtf16Text(txt, text));
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(importThroughTheDialog(txt));
  ASSERT_TRUE(imported());
  ASSERT_TRUE(me().click(flow::containing("家书")));
  ASSERT_TRUE(me().waitForRoute("/read_book"));
  ReadBookController* controller = me().window()->findChild<ReadBookPage*>()->controller();
  ASSERT_TRUE(me().waitUntil([&] { return !controller->cache.isEmpty() || controller->networkError(); },
                             QStringLiteral("the chapter loaded")));
  EXPECT_EQ(controller->cache.last()->data, text);
  EXPECT_TRUE(me().waitFor(flow::containing("见字如面")));
  me().shot("utf16-text");
}

// A folder named like a book, handed to the client as a file it is opened with (from
// the command line), imports nothing: the client says it is not a file.
TEST_F(LocalShelfFlow, AFolderOpenedAsAFileImportsNothingAndIsNamed) {
  ASSERT_TRUE(in.isValid());
  ASSERT_TRUE(QDir(in.path()).mkdir(QStringLiteral("dir.txt")));
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(me().waitUntil([] { return ReceiveSharing::isListening(); }, "the shell takes opened files"));
  ReceiveSharing::share({in.filePath(QStringLiteral("dir.txt"))});
  // The name and the words are painted as runs of their own scripts.
  ASSERT_TRUE(me().waitFor(flow::containing("不是文件")));
  EXPECT_TRUE(me().waitFor(flow::containing("dir.txt")));
  me().shot("not-a-file");
  EXPECT_TRUE(rows(QStringLiteral("SELECT id FROM local_book")).empty());
  EXPECT_TRUE(rows(QStringLiteral("SELECT id FROM local_chapter")).empty());
}

TEST_F(LocalShelfFlow, ImportATxtAndOpenItsSingleChapter) {
  ASSERT_TRUE(in.isValid());
  const QString txt = in.filePath(QStringLiteral("长夜.txt"));
  {
    QFile file(txt);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("第一章 山中\n夜色很深，山路很长。\n").repeated(40).toUtf8());
  }
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(importThroughTheDialog(txt));
  ASSERT_TRUE(imported());

  // The single chapter opens in the novel reader, not in the chapter records.
  ASSERT_TRUE(me().click(flow::containing("长夜")));
  ASSERT_TRUE(me().waitForRoute("/read_book"));
  ReadBookPage* reader = me().window()->findChild<ReadBookPage*>();
  ASSERT_NE(reader, nullptr);
  ReadBookController* controller = reader->controller();
  ASSERT_TRUE(me().waitUntil([&] { return !controller->cache.isEmpty() || controller->networkError(); },
                             QStringLiteral("the chapter loaded")));
  EXPECT_FALSE(controller->networkError());
  EXPECT_TRUE(controller->cache.last()->data.startsWith(QStringLiteral("第一章 山中")));
}

}  // namespace
