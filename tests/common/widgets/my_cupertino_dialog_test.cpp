/*
 * Checks a dialog that is laid inside an existing window and gives its answer as an awaitable
 * task. A test opens it from a widget of the window, finds it among the window's children, ends it
 * by a button, by Escape or by deleting the window, and then awaits the answer. Only the confirm
 * button gives true here.
 */
#include "common/widgets/my_cupertino_dialog.h"
#include "platform/overlay_host.h"
#include "support/async.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

using testing_support::await;
using testing_support::spinUntil;

class CupertinoDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = new QWidget;
    window->resize(375, 812);
    auto* column = new QVBoxLayout(window);
    beneath = new QPushButton(QStringLiteral("delete downloads"), window);
    column->addWidget(beneath);
    QObject::connect(beneath, &QPushButton::clicked, [this] { ++beneathClicks; });
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  }
  void TearDown() override { delete window; }

  // Gives null both when no dialog is open and when a test has already deleted the window, so it
  // also serves to wait for a dialog to go.
  MyCupertinoDialog* dialog() const { return window ? window->findChild<MyCupertinoDialog*>() : nullptr; }

  void clickWindowAt(const QWidget* target) {
    const QPoint at = target->mapTo(window, target->rect().center());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
  }

  QWidget* window = nullptr;
  QPushButton* beneath = nullptr;
  int beneathClicks = 0;
};

TEST_F(CupertinoDialogTest, EachActionAnswersAndClosesTheDialog) {
  const std::pair<const char*, bool> cases[] = {{"确认", true}, {"取消", false}};
  for (const auto& [action, expected] : cases) {
    auto answer = showMyCupertinoDialog(beneath, QStringLiteral("删除账号"), new QLabel(QStringLiteral("确定吗?")));
    ASSERT_NE(dialog(), nullptr);
    // Lets the new dialog be laid out, so that the centre of its button maps to the right spot in
    // the window.
    QCoreApplication::processEvents();
    QAbstractButton* button = expected ? dialog()->confirmButton() : dialog()->cancelButton();
    EXPECT_EQ(button->text(), QString::fromUtf8(action));
    clickWindowAt(button);
    EXPECT_EQ(await(std::move(answer)), expected) << action;
    // The answer may come before the dialog is destroyed. Waiting here keeps the next round from
    // finding the old one.
    EXPECT_TRUE(spinUntil([&] { return dialog() == nullptr; }));
  }
  clickWindowAt(beneath);
  EXPECT_EQ(beneathClicks, 1) << "the window works again once the dialog is gone";
}

TEST_F(CupertinoDialogTest, ItIsADimmedLayerInsideTheWindowThatBlocksWhatIsBeneath) {
  auto* content = new QLabel(QStringLiteral("此操作无法恢复"));
  auto answer = showMyCupertinoDialog(beneath, QStringLiteral("提示"), content);
  QCoreApplication::processEvents();
  MyCupertinoDialog* shown = dialog();
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(shown->isWindow());
  EXPECT_EQ(shown->window(), window);
  EXPECT_EQ(QApplication::topLevelWidgets().count(window), 1);
  EXPECT_EQ(QRect(shown->mapTo(window, QPoint(0, 0)), shown->size()), window->rect());
  EXPECT_TRUE(shown->card()->isAncestorOf(content));
  const QPoint cardCentre = shown->card()->mapTo(window, shown->card()->rect().center());
  EXPECT_LE((cardCentre - window->rect().center()).manhattanLength(), 2);
  auto* title = shown->card()->findChild<QLabel*>(QStringLiteral("CupertinoDialogTitle"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), QStringLiteral("提示"));

  // Dimmed around the card.
  const QImage frame = window->grab().toImage();
  const QColor corner = frame.pixelColor(2, 2);
  EXPECT_LT(corner.lightness(), 255) << "no dim layer";

  clickWindowAt(beneath);
  // This click goes straight to the button, past the layer on top, so merely covering the button
  // is not enough to pass.
  QTest::mouseClick(beneath, Qt::LeftButton);
  EXPECT_EQ(beneathClicks, 0);

  QTest::keyClick(shown, Qt::Key_Escape);
  EXPECT_FALSE(await(std::move(answer))) << "Escape dismisses";
}

TEST_F(CupertinoDialogTest, ClosingTheWindowAnswersFalse) {
  auto answer = showMyCupertinoDialog(beneath, QStringLiteral("提示"), new QLabel(QStringLiteral("x")));
  // The answer is still pending when the window goes. Setting the pointer to null afterwards keeps
  // TearDown from deleting it twice, as deleting null does nothing.
  delete window;
  window = nullptr;
  EXPECT_FALSE(await(std::move(answer)));
}

TEST(CupertinoDialog, WithoutAWindowItAnswersFalseAtOnce) {
  EXPECT_FALSE(await(showMyCupertinoDialog(nullptr, QStringLiteral("提示"), new QLabel)));
}

}  // namespace
