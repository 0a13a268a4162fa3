// The local shelf as a person uses it: the tab's import tile, the one-time consent,
// the real file dialog, then a tap on the imported book, which opens its reader from
// the file, offline.

#include "pages/comic/controller/comic_read_controller.h"
#include "pages/comic/pdf/pdf_page_view.h"
#include "pages/comic/read_page.h"
#include "pages/local/local_book_page.h"
#include "pages/local/local_page_item.h"
#include "pages/local/localbook_controller.h"
#include "pages/text/read_book_controller.h"
#include "pages/text/read_book_page.h"
#include "support/flow/flow_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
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

TEST_F(LocalShelfFlow, ImportAPdfAndOpenIt) {
  ASSERT_TRUE(in.isValid());
  const QString pdf = in.filePath(QStringLiteral("山水.pdf"));
  {
    QPdfWriter writer(pdf);
    QPainter painter(&writer);
    painter.drawText(200, 200, QStringLiteral("第一页"));
    writer.newPage();
    painter.drawText(200, 200, QStringLiteral("第二页"));
  }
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
  const auto pageShown = [] {
    for (QWidget* w : QApplication::allWidgets())
      if (auto* page = dynamic_cast<PdfPageView*>(w); page && page->isVisible() && !page->shownImage().isNull())
        return true;
    return false;
  };
  ASSERT_TRUE(me().waitUntil([&] { return !controller->dataCache().isEmpty() || controller->networkError(); },
                             QStringLiteral("the chapter loaded")));
  EXPECT_FALSE(controller->networkError());
  EXPECT_TRUE(me().waitUntil(pageShown, QStringLiteral("a page rendered on screen")));
  EXPECT_TRUE(service.requestsTo("/portal/obtainingResources").empty());
  me().shot("pdf-page");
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
