#pragma once
// The novel reader inside a root window of the design size, over a real
// preferences file and database, with the sample service on loopback.

#include "common/services/account_fixture.h"
#include "common/services/details_service.h"
#include "common/services/error_service.h"
#include "common/utils/list/read_controller.h"
#include "data/repositories/book_repository.h"
#include "data/service/database/local_database.h"
#include "pages/global/page_plugins.h"
#include "pages/text/read_book_controller.h"
#include "pages/text/read_book_page.h"
#include "pages/text/side_view.h"

#include <QDir>
#include <QTemporaryDir>

namespace reader_testing {

// The first chapter of the sample service's novel.
inline const QString kFirst = QStringLiteral("200101");

using testing_support::await;
using testing_support::spinUntil;

class ReaderTest : public account_testing::AccountTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    await(LocalDatabase::init(folder.filePath(QStringLiteral("my_database.db"))));
    AccountTest::SetUp();
    PagePlugins::install();
    window->show();
  }

  void TearDown() override {
    while (navigator->pop()) {
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    AccountTest::TearDown();
    await(LocalDatabase::close());
  }

  void putServices() override {
    AccountTest::putServices();
    platform::Services::put(std::make_unique<ErrorService>());
    platform::Services::put(std::make_unique<DetailsService>());
  }

  BookDetailResponse book(const char* id = sample::ids::kNovelBook) {
    const BookDetail detail = await(BookRepository::remoteBookDetailFuture(QString::fromUtf8(id)));
    EXPECT_TRUE(detail.isSuccess());
    return detail.data;
  }

  // Opens "/read_book" as the details page does; answers the page once it is built.
  ReadBookPage* open(const BookDetailResponse& b, const QString& chapterId, QVariantMap more = {}) {
    more.insert(QStringLiteral("book"), QVariant::fromValue(b));
    more.insert(QStringLiteral("chapterId"), chapterId);
    navigator->pushNamed(QStringLiteral("/read_book"), more);
    ReadBookPage* page = nullptr;
    spinUntil([&] { return (page = window->findChild<ReadBookPage*>()) != nullptr; });
    return page;
  }

  // The first chapter is laid out and its entries are in the mode's list.
  static bool shown(ReadBookPage* page) {
    return spinUntil([page] {
      return !page->controller()->cache.isEmpty() && page->body()->modeView() &&
             page->controller()->cache.last()->count > 0;
    });
  }

  // Saves what the window shows when ORVELLE_SHOT_DIR names a folder.
  void shot(const QString& name) const {
    const QString dir = qEnvironmentVariable("ORVELLE_SHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    window->grab().save(dir + u'/' + name + QStringLiteral(".png"));
  }

  static void storeSettings(const char* json) {
    await(StorageService::to().setString(QStringLiteral("turn_storage"), QString::fromUtf8(json)));
  }

  QTemporaryDir folder;
};

}  // namespace reader_testing
