/*
 * Drives the comment input through real widgets in a shown window and reads the answer from the
 * task that InputDialog::show returns. The fixture owns a red window with one page button that
 * counts its clicks; its helpers find the overlay among the window's children, type into it and
 * press its button. A test opens the dialog, acts on the overlay and then awaits the answer. Tests
 * that open it again in a loop first wait until the old overlay is deleted, as the lookup could
 * otherwise return the closed one.
 */
#include "common/utils/input/input_dialog.h"

#include "platform/clock.h"
#include "platform/overlay_host.h"
#include "support/async.h"
#include "support/warning_catcher.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

using testing_support::await;
using testing_support::spinUntil;

// Parameters, unlike a lambda's captures, live in the coroutine's own frame.
QCoro::Task<> recordAnswer(QWidget* context, std::optional<QString>* text, bool* answered) {
  // The result leaves through pointers, so a test can see whether an answer has come without
  // awaiting it. The text is written before the flag, so a true `answered` means `text` is in
  // place. Both variables must outlive the task.
  std::optional<QString> got = co_await InputDialog::show(context, std::nullopt);
  *text = got;
  *answered = true;
}

class InputDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Clock::setScale(20);
    window = new QWidget;
    window->resize(375, 812);
    // The colour is sampled later to show how little the barrier darkens the page.
    window->setStyleSheet(QStringLiteral("background: rgb(200, 60, 60);"));
    auto* column = new QVBoxLayout(window);
    page = new QPushButton(QStringLiteral("page"), window);
    column->addWidget(page);
    QObject::connect(page, &QPushButton::clicked, [this] { ++pageClicks; });
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  }
  // Takes the page button and an overlay still open along, as both are children of the window.
  void TearDown() override { delete window; }

  // Null while no dialog is open. A closed overlay is still found until its deletion has run.
  InputOverlay* overlay() const { return window ? window->findChild<InputOverlay*>() : nullptr; }

  // Presses on the native window, so the position decides which widget receives it. A click sent
  // straight to `page` would pass by the overlay, and pageClicks could not show that the overlay
  // keeps presses away.
  void pressAt(QPoint at) { QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at); }
  void click(const QWidget* target) { pressAt(target->mapTo(window, target->rect().center())); }

  // Types `text` into the open input and presses "发送". While it fades in, the input is
  // a picture and its button not yet where it shows: the press waits for it, as the
  // eye of a person does.
  void send(const QString& text) {
    InputOverlay* open = overlay();
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(spinUntil([&] { return open->opacity() == 1.0; }));
    open->input()->field()->setPlainText(text);
    click(open->input()->sendButton());
  }

  // processEvents does not carry out a deleteLater() made outside a running event loop, so the
  // pending deletions are sent by hand on each turn. False means the overlay was still there when
  // the wait ended.
  bool gone() {
    return spinUntil([&] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return overlay() == nullptr;
    });
  }

  QWidget* window = nullptr;
  QPushButton* page = nullptr;
  int pageClicks = 0;
};

TEST_F(InputDialogTest, SendingAnswersTheTextWithoutBlanksAroundIt) {
  // Blanks are trimmed at both ends by more than ASCII: U+3000, U+00A0, U+2028, and U+FEFF, which
  // QString::trimmed() would leave in place. Line breaks and spaces inside the text stay as typed.
  const std::pair<const char*, const char*> cases[] = {
      {"好看", "好看"},
      {"  第二章写得真好 \n", "第二章写得真好"},
      {"\n\t开头\n  中间 有空格\n结尾\u3000\u00A0", "开头\n  中间 有空格\n结尾"},
      {"\uFEFF a b \u2028", "a b"},
  };
  for (const auto& [typed, expected] : cases) {
    auto answer = InputDialog::show(page, std::nullopt);
    send(QString::fromUtf8(typed));
    const std::optional<QString> text = await(std::move(answer));
    ASSERT_TRUE(text.has_value()) << typed;
    EXPECT_EQ(*text, QString::fromUtf8(expected)) << typed;
    EXPECT_TRUE(gone());
  }
}

TEST_F(InputDialogTest, BlanksAloneKeepTheInputOpenWithTheKeyboardInItsField) {
  bool answered = false;
  std::optional<QString> text;
  // The task runs at once up to its wait for the answer, so the overlay is already there for the
  // first send. One dialog serves all the tries.
  auto watch = recordAnswer(page, &text, &answered);
  for (const char* blanks : {"", "   ", "\n\n\t", "\u3000\u3000"}) {
    send(QString::fromUtf8(blanks));
    // Gives a wrongly sent answer the chance to arrive before the flag is read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered) << "sent blanks";
    ASSERT_NE(overlay(), nullptr);
    ASSERT_EQ(QApplication::focusWidget(), overlay()->input()->field()) << "the press on 发送 keeps the focus there";
  }
  // What is typed next lands in the field and is sent.
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ok"));
  click(overlay()->input()->sendButton());
  await(std::move(watch));
  EXPECT_EQ(text, QStringLiteral("ok"));
  EXPECT_TRUE(gone());
}

// Enter makes a new line in the field; Ctrl+Enter sends, as "发送" does.
TEST_F(InputDialogTest, EnterMakesANewLineAndCtrlEnterSends) {
  // Some keys below go to the native window, which passes them to the widget with the focus, so
  // the window must be active and the field focused first.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  bool answered = false;
  std::optional<QString> text;
  auto watch = recordAnswer(page, &text, &answered);
  InputOverlay* open = overlay();
  ASSERT_NE(open, nullptr);
  ASSERT_TRUE(spinUntil([&] { return open->opacity() == 1.0 && open->input()->field()->hasFocus(); }));
  QTest::keyClicks(open->input()->field(), QStringLiteral("ab"));
  // Qt tells the main Return key from the keypad's Enter. Both must break the line, hence the two
  // line breaks between ab and cd.
  for (Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(window->windowHandle(), enter);
  QTest::keyClicks(open->input()->field(), QStringLiteral("cd"));
  EXPECT_EQ(open->input()->field()->toPlainText(), QStringLiteral("ab\n\ncd"));
  EXPECT_FALSE(answered) << "Enter alone sends nothing";
  QTest::keyClick(window->windowHandle(), Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return answered; })) << "Ctrl+Enter sends";
  await(std::move(watch));
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, QStringLiteral("ab\n\ncd"));
  EXPECT_TRUE(gone());
}

TEST_F(InputDialogTest, LeavingAnswersNothing) {
  enum class Leave { pressAboveTheBar, escape, windowCloses };
  for (Leave leave : {Leave::pressAboveTheBar, Leave::escape, Leave::windowCloses}) {
    auto answer = InputDialog::show(page, QStringLiteral("回复 小明"));
    ASSERT_NE(overlay(), nullptr);
    // Half-written text makes the difference visible: leaving must answer nothing, not what stood
    // in the field.
    overlay()->input()->field()->setPlainText(QStringLiteral("写了一半"));
    switch (leave) {
      case Leave::pressAboveTheBar:
        pressAt({180, 100});
        break;
      case Leave::escape:
        QTest::keyClick(overlay()->input()->field(), Qt::Key_Escape);
        break;
      case Leave::windowCloses:
        // Nobody dismisses the dialog here; its overlay just disappears, as with a closing window.
        // The waiting task must still finish, without a text.
        delete overlay();
        break;
    }
    EXPECT_FALSE(await(std::move(answer)).has_value()) << int(leave);
    EXPECT_TRUE(gone());
  }
  EXPECT_EQ(pageClicks, 0) << "the press that closed the input must not reach the page";
  click(page);
  EXPECT_EQ(pageClicks, 1) << "the page works again once the input is gone";
}

TEST_F(InputDialogTest, ShowsTheBarAtTheBottomOverTheVisiblePage) {
  // Set up before the dialog opens, so that warnings from showing, growing and closing it all
  // count in the last check.
  testing_support::WarningCatcher warnings;
  auto answer = InputDialog::show(page, std::nullopt);
  InputOverlay* open = overlay();
  ASSERT_NE(open, nullptr);
  ASSERT_TRUE(spinUntil([&] { return open->opacity() == 1.0; }));

  // The overlay is a child widget that covers the whole window, not a window of its own, and it is
  // the topmost modal of its host.
  EXPECT_FALSE(open->isWindow());
  EXPECT_EQ(platform::OverlayHost::of(window)->topModal(), open);
  EXPECT_EQ(QRect(open->mapTo(window, QPoint(0, 0)), open->size()), window->rect());
  QWidget* bar = open->input()->bar();
  const QRect barRect(bar->mapTo(window, QPoint(0, 0)), bar->size());
  EXPECT_EQ(barRect.width(), 375);
  // QRect::bottom() is top + height - 1, so a bar that ends at the window's lower edge of 812
  // gives 811. The later check maps the height itself and gets 812.
  EXPECT_EQ(barRect.bottom(), 811);
  EXPECT_LT(barRect.height(), 100);
  EXPECT_EQ(open->input()->field()->placeholderText(), QStringLiteral("发表一个友善的评论"));
  EXPECT_EQ(open->input()->sendButton()->text(), QStringLiteral("发送"));
  EXPECT_EQ(open->input()->field()->font().pixelSize(), 14);
  EXPECT_TRUE(open->input()->field()->hasFocus());

  // The page stays visible above the bar: the barrier is black at 1/255.
  const QImage frame = window->grab().toImage();
  const QColor seen = frame.pixelColor(10, 10);
  // Black at 1/255 turns 200 into about 199.2 and 60 into about 59.8; the tolerance of 2 covers
  // this and the rounding.
  EXPECT_NEAR(seen.red(), 200, 2);
  EXPECT_NEAR(seen.green(), 60, 2);

  // The field grows with its lines, and the bar with it.
  const int oneLine = open->input()->field()->height();
  open->input()->field()->setPlainText(QStringLiteral("一\n二\n三\n四"));
  // Layout changes are posted events, so the sizes are measured after the loop has turned.
  QCoreApplication::processEvents();
  // Four lines need not be four times as high as one, because margins count once however many
  // lines there are.
  EXPECT_GT(open->input()->field()->height(), 3 * oneLine);
  // The lower edge has not moved, so the bar grows upwards.
  EXPECT_EQ(bar->mapTo(window, QPoint(0, bar->height())).y(), 812);

  open->dismiss();
  EXPECT_FALSE(await(std::move(answer)).has_value());
  EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

TEST_F(InputDialogTest, AGivenHintReplacesTheDefault) {
  auto answer = InputDialog::show(page, QStringLiteral("回复 小明"));
  ASSERT_NE(overlay(), nullptr);
  EXPECT_EQ(overlay()->input()->field()->placeholderText(), QStringLiteral("回复 小明"));
  // The answer comes when the input closes, so it is dismissed before the await.
  overlay()->dismiss();
  await(std::move(answer));
}

// Needs no fixture: without a context there is no window to show the input in, so the task has to
// end by itself.
TEST(InputDialog, AContextWithoutAWindowAnswersNothingAtOnce) {
  EXPECT_FALSE(await(InputDialog::show(nullptr, std::nullopt)).has_value());
}

}  // namespace
