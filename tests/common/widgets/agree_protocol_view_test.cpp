#include "common/widgets/agree_protocol_view.h"

#include <gtest/gtest.h>

#include "common/routers/app_pages.h"
#include "common/values/domain_config.h"
#include "platform/navigator.h"
#include "platform/overlay_host.h"
#include "platform/services.h"
#include "support/async.h"
#include "support/warning_catcher.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

namespace {

using platform::Navigator;
using platform::OverlayHost;
using testing_support::await;
using testing_support::spinUntil;

// The root window on the shell's route, whose page has a button of its own.
class AgreeProtocolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DomainConfig::resetDomains(QStringLiteral("http://127.0.0.1:1/"), QStringLiteral("http://127.0.0.1:2/"),
                               QStringLiteral("http://127.0.0.1:3/"));
    window = new QWidget;
    window->resize(375, 812);
    navigator = new Navigator(window);
    navigator->resize(window->size());
    navigator->setRoutes(AppPages::routes());
    Navigator::setRoot(navigator);
    navigator->push({AppRoutes::application.toString(),
                     [this](const platform::Route&) -> QWidget* {
                       auto* page = new QPushButton(QStringLiteral("shell"));
                       QObject::connect(page, &QPushButton::clicked, [this] { ++shellClicks; });
                       shell = page;
                       return page;
                     },
                     nullptr});
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  }
  void TearDown() override {
    delete window;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::Services::reset();
  }

  QCoro::Task<> open() {
    return AgreeProtocolView::dialog(
        shell,
        [this] {
          ++agreed;
          viewAtAgree = view() != nullptr;
        },
        [this] { ++quits; });
  }
  AgreeProtocolView* view() const { return window->findChild<AgreeProtocolView*>(); }
  bool dialogUp() const {
    AgreeProtocolView* v = view();
    return v && OverlayHost::of(window)->topModal() == v->parentWidget() && v->isVisibleTo(window);
  }
  void clickWindowAt(const QWidget* target, QPoint at = {-1, -1}) {
    if (at == QPoint(-1, -1)) at = target->rect().center();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, target->mapTo(window, at));
    QCoreApplication::processEvents();
  }

  QWidget* window = nullptr;
  Navigator* navigator = nullptr;
  QWidget* shell = nullptr;
  int shellClicks = 0;
  int agreed = 0;
  int quits = 0;
  bool viewAtAgree = false;
};

TEST_F(AgreeProtocolTest, TheCardReadsTheNoticeLetterForLetterAtTheDesignSize) {
  testing_support::WarningCatcher warnings;
  auto closed = open();
  ASSERT_TRUE(dialogUp());
  QCoreApplication::processEvents();
  const QImage shot = window->grab().toImage();
  EXPECT_FALSE(shot.isNull());
  EXPECT_EQ(view()->width(), 280);
  EXPECT_NEAR(view()->geometry().center().x(), 375 / 2, 1) << "the card stands in the middle";
  EXPECT_EQ(view()->agreeButton()->text(), QStringLiteral("同意并进入"));
  EXPECT_EQ(view()->quitButton()->text(), QStringLiteral("退出"));
  EXPECT_EQ(view()->agreeButton()->height(), 50);
  EXPECT_EQ(view()->quitButton()->height(), 50);
  EXPECT_EQ(view()->agreeButton()->width(), view()->quitButton()->width()) << "both buttons span the card";
  EXPECT_GT(view()->agreeButton()->width(), 200);
  EXPECT_NE(view()->findChild<QLabel*>(QStringLiteral("AgreeProtocolTitle")), nullptr);
  EXPECT_EQ(view()->findChild<QLabel*>(QStringLiteral("AgreeProtocolTitle"))->text(), QStringLiteral("温馨提示"));

  QTextDocument shown;
  shown.setHtml(view()->notice()->text());
  QString plain = shown.toPlainText();
  plain.replace(QChar::LineSeparator, QLatin1Char('\n'));
  EXPECT_EQ(plain, AgreeProtocolView::noticeRuns().join(QString()));
  EXPECT_TRUE(plain.contains(QStringLiteral("通过 用户协议  和  隐私协议帮助"))) << "the links keep their blanks";
  EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.text().toStdString();
  view()->agreeButton()->click();
  await(std::move(closed));
}

TEST_F(AgreeProtocolTest, AgreeingCallsBackOnceThenCloses) {
  auto closed = open();
  clickWindowAt(view()->agreeButton());
  EXPECT_EQ(agreed, 1);
  EXPECT_TRUE(viewAtAgree) << "the callback runs before the dialog closes";
  await(std::move(closed));
  EXPECT_EQ(view(), nullptr);
  EXPECT_EQ(OverlayHost::of(window)->topModal(), nullptr);
  clickWindowAt(shell);
  EXPECT_EQ(shellClicks, 1) << "the shell works again";
  EXPECT_EQ(agreed, 1);
}

TEST_F(AgreeProtocolTest, OnlyItsButtonsEndItNotTheBackActionTheBarrierOrQuitting) {
  auto closed = open();
  QCoreApplication::processEvents();
  QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
  QTest::keyClick(window->windowHandle(), Qt::Key_Back);
  clickWindowAt(shell, {4, 4});  // beside the card, on the barrier
  clickWindowAt(shell);          // under the card's middle, below it on the page
  EXPECT_TRUE(dialogUp());
  EXPECT_EQ(shellClicks, 0);
  EXPECT_EQ(navigator->routes().size(), 1);

  clickWindowAt(view()->quitButton());
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(dialogUp()) << "quitting leaves the dialog up until the application closes";
  EXPECT_EQ(agreed, 0);
  EXPECT_FALSE(closed.isReady());
  view()->agreeButton()->click();
  await(std::move(closed));
}

TEST_F(AgreeProtocolTest, ALinkOpensTheWebPageAboveAndTheDialogIsBackAfterIt) {
  auto closed = open();
  // The roots switch after the dialog opened: the links follow.
  DomainConfig::resetDomains(QStringLiteral("http://127.0.0.1:11/"), QStringLiteral("http://127.0.0.1:12/"),
                             QStringLiteral("http://127.0.0.1:13/"));
  const std::pair<const char*, QString> links[] = {
      {"user", QStringLiteral("http://127.0.0.1:13/download/user.html")},
      {"privacy", QStringLiteral("http://127.0.0.1:13/download/privacy.html")}};
  for (const auto& [link, url] : links) {
    SCOPED_TRACE(link);
    emit view()->notice()->linkActivated(QString::fromUtf8(link));
    QCoreApplication::processEvents();
    ASSERT_EQ(navigator->routes().size(), 2);
    EXPECT_EQ(navigator->current()->name(), AppRoutes::web);
    EXPECT_EQ(navigator->current()->argument<QString>(QStringLiteral("url")), url);
    EXPECT_FALSE(dialogUp()) << "the web page shows above the dialog";
    EXPECT_EQ(OverlayHost::of(window)->topModal(), nullptr);
    auto* back = navigator->current()->page()->findChild<QPushButton*>(QStringLiteral("RoutePlaceholderBack"));
    ASSERT_NE(back, nullptr);
    clickWindowAt(back);  // the web page takes the pointer
    EXPECT_TRUE(spinUntil([&] { return navigator->routes().size() == 1; }));
    EXPECT_TRUE(dialogUp()) << "back on the shell, the dialog is there again";
    clickWindowAt(shell, {4, 4});
    EXPECT_EQ(shellClicks, 0) << "and still modal";
  }
  EXPECT_EQ(agreed, 0);
  clickWindowAt(view()->agreeButton());
  await(std::move(closed));
  EXPECT_EQ(agreed, 1);
}

TEST_F(AgreeProtocolTest, ClosingTheWindowEndsTheWaitAndAWindowlessContextShowsNothing) {
  auto closed = open();
  delete window;
  window = nullptr;
  await(std::move(closed));
  EXPECT_EQ(agreed, 0);
  await(AgreeProtocolView::dialog(nullptr, [this] { ++agreed; }));
  EXPECT_EQ(agreed, 0);
}

}  // namespace
