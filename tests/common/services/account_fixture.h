#pragma once
// The account services over a real preferences file, inside a root window whose
// navigator records which routes open, with the sample service on loopback for
// the cases that talk to it.

#include "catalogue.h"
#include "common/routers/app_pages.h"
#include "common/services/collection_service.h"
#include "common/services/comment_service.h"
#include "common/services/config_service.h"
#include "common/services/storage_service.h"
#include "common/services/user_service.h"
#include "common/utils/net/net_fixture.h"
#include "data/service/database/local_database.h"
#include "platform/navigator.h"
#include "platform/services.h"
#include "platform/snack_bar.h"
#include "support/async.h"
#include "support/fake_connectivity.h"
#include "support/settle_requests.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace account_testing {

// The names of the routes pushed on the root navigator, in order.
class PushedRoutes : public platform::RouteObserver {
 public:
  void didPush(const platform::Route& route, const platform::Route*) override {
    names << route.name();
    arguments << route.arguments();
  }
  void didReplace(const platform::Route& route, const platform::Route&) override {
    names << route.name();
    arguments << route.arguments();
  }
  QStringList names;
  QList<QVariantMap> arguments;
};

class AccountTest : public net_testing::NetTest {
 protected:
  void SetUp() override {
    net_testing::NetTest::SetUp();
    openStorage();
    window = std::make_unique<QWidget>();
    window->resize(375, 812);
    navigator = new platform::Navigator(window.get());
    navigator->resize(window->size());
    navigator->setRoutes(AppPages::routes());
    navigator->addObserver(&pushed);
    platform::Navigator::setRoot(navigator);
    putServices();
    startManager();
  }

  void TearDown() override {
    settleRequests();
    platform::Services::reset();
    navigator->removeObserver(&pushed);
    platform::Navigator::setRoot(nullptr);
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    StorageService::to().flush();
    net_testing::NetTest::TearDown();
  }

  static void openStorage() { testing_support::await(StorageService::init()); }

  // The registered services, in start-up order.
  virtual void putServices() {
    testing_support::await(platform::Services::putAsync(ConfigService::create()));
    platform::Services::put(std::make_unique<UserService>());
    platform::Services::put(std::make_unique<CommentService>());
    platform::Services::put(std::make_unique<CollectionService>());
  }

  // A new run over the same preferences file.
  void restart() {
    platform::Services::reset();
    StorageService::to().flush();
    delete &StorageService::to();
    openStorage();
    putServices();
  }

  // Signs in as the catalogue's user 10001 the way the sign-in page does.
  void signIn(const std::string& phone = "13800000000", const QString& userId = QStringLiteral("10001")) {
    testing_support::await(UserService::setToken(QString::fromStdString(service.catalogue().tokenFor(phone))));
    UserService::to().saveProfile(
        QvUser{.userId = userId, .nickname = QStringLiteral("书友"), .grade = QStringLiteral("1")});
  }

  static void settleRequests() { testing_support::settleRequests(); }

  // The title and message of the tip on screen, or none.
  std::optional<std::pair<QString, QString>> tipShown() const {
    const platform::SnackBar* bar = platform::SnackBar::current(window.get());
    if (!bar) return std::nullopt;
    return std::pair(bar->options().title, bar->options().message);
  }

  // Requests not awaited by the code under test have reached the service.
  bool waitForRequests(const std::string& path, std::size_t count = 1) {
    return testing_support::spinUntil([&] { return service.requestsTo(path).size() >= count; });
  }

  // Made before the services and gone after them: the configuration service watches it.
  testing_support::ScopedFakeMachine machine;
  std::unique_ptr<QWidget> window;
  platform::Navigator* navigator = nullptr;
  PushedRoutes pushed;
};

// The same with the local database on a real file, for what goes through the interface
// cache or the local tables.
class AccountDatabaseTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    testing_support::await(LocalDatabase::init(dir.filePath(QStringLiteral("my_database.db"))));
  }
  void TearDown() override {
    settleRequests();
    testing_support::await(LocalDatabase::close());
    AccountTest::TearDown();
  }

  QTemporaryDir dir;
};

}  // namespace account_testing
