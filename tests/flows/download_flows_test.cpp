// Offline reading as a person reaches it: a book's free chapters chosen on the
// download page and downloaded, then found in the download records and opened.

#include "catalogue.h"
#include "pages/comic/widgets/local_image.h"
#include "support/flow/flow_fixture.h"

namespace {

using flow::containing;

class DownloadFlow : public flow::FlowTest {
 protected:
  QStringList downloadedChapters(const char* bookId) {
    QStringList ids;
    for (const DbRow& row : rows(QStringLiteral("SELECT chapter_id FROM local_chapter WHERE book_id = '%1' AND "
                                                "status = 3 ORDER BY sort")
                                     .arg(QString::fromUtf8(bookId))))
      ids << row.text("chapter_id").value_or(QString());
    return ids;
  }

  // `free`: the chapters that are free to whoever is signed in (or to nobody).
  void downloadTheComicAndOpenItsFirstChapter(const QStringList& free) {
    ASSERT_TRUE(openDownloadPage(sample::ids::kComicBook));
    ASSERT_TRUE(downloadFreeChapters());
    ASSERT_TRUE(me().waitUntil([&] { return downloadedChapters(sample::ids::kComicBook) == free; },
                               "the free chapters downloaded"));
    ASSERT_TRUE(openDownloadRecords());
    ASSERT_TRUE(me().waitFor(containing(QStringLiteral("已缓存%1章").arg(free.size()))));
    ASSERT_TRUE(me().click("星港漫游"));
    ASSERT_TRUE(me().click("第1章"));
    ASSERT_TRUE(me().waitForRoute("/read"));
    EXPECT_TRUE(me().waitFor("第1话 启航"));
    EXPECT_TRUE(me().waitUntil([this] { return localPageShown(); }, "the chapter's first page from its file"));
  }

  // A page of the chapter read from its file is on screen.
  bool localPageShown() {
    for (const LocalImage* page : me().widgets<LocalImage>())
      if (page->face() == PagePicture::Face::image && me().sees(page)) return true;
    return false;
  }
};

TEST_F(DownloadFlow, FreeNovelChaptersDownloadSignedInAndOpenFromTheRecords) {
  ASSERT_NO_FATAL_FAILURE(start({.signedIn = true}));
  ASSERT_TRUE(openDownloadPage(sample::ids::kNovelBook));
  ASSERT_TRUE(downloadFreeChapters());
  const QStringList free{"200101", "200102", "200103"};
  ASSERT_TRUE(me().waitUntil([&] { return downloadedChapters(sample::ids::kNovelBook) == free; },
                             "the three free chapters downloaded"));

  ASSERT_TRUE(openDownloadRecords());
  ASSERT_TRUE(me().waitFor(containing("已缓存3章")));
  ASSERT_TRUE(me().click("青石记"));
  ASSERT_TRUE(me().click("第2章"));
  ASSERT_TRUE(me().waitForRoute("/read_book"));
  EXPECT_TRUE(me().waitFor("第二章 青石"));
  EXPECT_TRUE(me().waitUntil([this] { return me().findAll(containing("。")).size() >= 10; },
                             "the chapter's text read from its file"));
}

// A downloaded comic chapter opens from its files, signed in or not (signed out, the
// reader's rebuild while it laid itself out once freed the list under it).
TEST_F(DownloadFlow, FreeComicChaptersDownloadSignedInAndOpenFromTheRecords) {
  ASSERT_NO_FATAL_FAILURE(start({.signedIn = true}));
  ASSERT_NO_FATAL_FAILURE(downloadTheComicAndOpenItsFirstChapter({"100101", "100102", "100103", "100106"}));
  me().shot("offline-page");
}

TEST_F(DownloadFlow, FreeComicChaptersDownloadSignedOutAndOpenFromTheRecords) {
  ASSERT_NO_FATAL_FAILURE(start());
  // Signed out, chapter 3 is one to buy.
  ASSERT_NO_FATAL_FAILURE(downloadTheComicAndOpenItsFirstChapter({"100101", "100102", "100106"}));
}

}  // namespace
