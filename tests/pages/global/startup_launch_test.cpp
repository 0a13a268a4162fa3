// The launch as the executable runs it, against the sample service: a database
// another program keeps locked is waited for with the loading face shown and
// asked about in Chinese, "重试" or "退出"; a start that fails says why, with
// its one button "确定", and ends with 1.

#include "common/widgets/my_cupertino_dialog.h"
#include "data/service/database/database_notice.h"
#include "data/service/database/local_database.h"
#include "data/service/database/sqlite_connection.h"
#include "pages/global/locked_database_face.h"
#include "pages/global/my_app.h"
#include "pages/global/startup.h"
#include "pages/global/startup_notice.h"
#include "platform/clock.h"
#include "platform/lottie_view.h"
#include "sample_service.h"
#include "support/async.h"
#include "support/client_run.h"
#include "support/database_files.h"
#include "support/fake_connectivity.h"
#include "support/settle_requests.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace {

using testing_support::await;
using testing_support::spinUntil;

class StartupLaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(service.start(&error)) << error;
    testing_support::useSampleService(service);
  }
  void TearDown() override {
    testing_support::settleRequests();
    if (app) {
      testing_support::endClientRun(app, service);
    } else {
      platform::Services::reset();
      service.stop();
    }
  }

  void launch() {
    Startup::launch([this](MyApp* shown) { app = shown; }, [this](int code) { endedWith = code; });
  }
  // A database of an earlier run, its file held for writing by another program.
  std::unique_ptr<testing_support::OtherConnection> lockedDatabase() {
    await(LocalDatabase::init());
    await(LocalDatabase::close());
    auto other = std::make_unique<testing_support::OtherConnection>(LocalDatabase::defaultPath());
    EXPECT_TRUE(other->run("BEGIN IMMEDIATE"));
    return other;
  }
  static QWidget* face() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window->objectName() == QLatin1String("LockedDatabaseFace") && window->isVisible()) return window;
    }
    return nullptr;
  }
  static MyCupertinoDialog* question() {
    QWidget* window = face();
    if (!window) return nullptr;
    for (auto* dialog : window->findChildren<MyCupertinoDialog*>()) {
      if (dialog->isVisible()) return dialog;
    }
    return nullptr;
  }
  // The wait of the `nth` try (from 1) has begun: its end is brought forward.
  void outwait(QSignalSpy& waits, int nth) {
    ASSERT_TRUE(spinUntil([&] { return waits.count() >= nth; }));
    platform::Clock::advance(SqliteConnection::kBusyTimeoutMs);
  }

  testing_support::ScopedFakeMachine machine;
  sample::SampleService service;
  MyApp* app = nullptr;
  std::optional<int> endedWith;
};

TEST_F(StartupLaunchTest, ALockedDatabaseIsWaitedForWithTheLoadingFaceAndAskedAboutUntilItIsLetGo) {
  auto other = lockedDatabase();
  QSignalSpy waits(&DatabaseNotice::instance(), &DatabaseNotice::lockWaitBegan);
  launch();

  ASSERT_TRUE(spinUntil([] { return face() != nullptr; }));
  EXPECT_EQ(face()->windowTitle(), QString::fromUtf8(MyApp::kTitle));
  auto* loading = face()->findChild<platform::LottieView*>();
  ASSERT_NE(loading, nullptr) << "the loading face";
  EXPECT_TRUE(loading->isVisible());
  EXPECT_EQ(loading->size(), QSize(150, 150));
  EXPECT_EQ(question(), nullptr) << "no question while it waits";

  for (int ask = 1; ask <= 2; ++ask) {
    SCOPED_TRACE(ask);
    outwait(waits, ask);
    ASSERT_TRUE(spinUntil([] { return question() != nullptr; }));
    MyCupertinoDialog* dialog = question();
    QStringList said;
    for (const QLabel* label : dialog->findChildren<QLabel*>()) said << label->text();
    EXPECT_EQ(said, QStringList({QString::fromUtf8(LockedDatabaseFace::kTitle),
                                 QString::fromUtf8(LockedDatabaseFace::kMessage)}));
    EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("重试"));
    EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("退出"));
    EXPECT_TRUE(dialog->cancelButton()->isVisible());
    EXPECT_EQ(app, nullptr);
    // Asked again while it stays locked; let go before the second answer.
    if (ask == 2) {
      ASSERT_TRUE(other->run("COMMIT"));
    }
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    EXPECT_TRUE(spinUntil([] { return question() == nullptr; }));
  }

  ASSERT_TRUE(spinUntil([&] { return app != nullptr; }));
  EXPECT_TRUE(app->isVisible());
  EXPECT_EQ(face(), nullptr) << "the window took the face's place";
  EXPECT_FALSE(endedWith);
  EXPECT_EQ(waits.count(), 2);
}

TEST_F(StartupLaunchTest, QuittingAtTheLockedDatabaseEndsTheStartWithoutAFailure) {
  auto other = lockedDatabase();
  QSignalSpy waits(&DatabaseNotice::instance(), &DatabaseNotice::lockWaitBegan);
  launch();
  outwait(waits, 1);
  ASSERT_TRUE(spinUntil([] { return question() != nullptr; }));
  QTest::mouseClick(question()->cancelButton(), Qt::LeftButton);

  ASSERT_TRUE(spinUntil([&] { return endedWith.has_value(); }));
  EXPECT_EQ(*endedWith, 0);
  EXPECT_EQ(app, nullptr);
  EXPECT_EQ(face(), nullptr);
}

TEST_F(StartupLaunchTest, AStartThatFailsSaysWhyWithItsOneButtonInChineseAndEndsWithOne) {
  // The database's folder cannot be made: a file is in its place.
  const QString folder = QFileInfo(LocalDatabase::defaultPath()).absolutePath();
  ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).absolutePath()));
  {
    QFile inTheWay(folder);
    ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
  }
  QString text;
  QStringList buttons;
  // The message waits in a loop of its own: it is read and answered from there.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    answer.stop();
    text = box->text();
    for (QAbstractButton* button : box->buttons()) buttons << button->text();
    box->buttons().first()->click();
  });
  answer.start(5);
  launch();

  ASSERT_TRUE(spinUntil([&] { return endedWith.has_value(); }));
  EXPECT_EQ(*endedWith, 1);
  EXPECT_TRUE(text.startsWith(QStringLiteral("启动失败：无法写入本地数据库 "))) << text.toStdString();
  EXPECT_EQ(buttons, QStringList{QStringLiteral("确定")});
  EXPECT_EQ(app, nullptr);
}

}  // namespace
