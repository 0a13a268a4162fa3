// The flat icon buttons look the same under the pointer, with the focus, and at rest.

#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/widgets/icon_tool_button.h"
#include "common/widgets/material_icon.h"
#include "support/async.h"

using testing_support::spinUntil;

namespace {

QImage look(QWidget* button) { return button->grab().toImage(); }

}  // namespace

// A page closed above a page leaves the pointer where its own back arrow was: the arrow
// beneath, back on top, is under the pointer and must not come back framed.
TEST(IconButton, HoveredOrFocusedItLooksAsAtRest) {
  QWidget window;
  window.resize(200, 200);
  auto* column = new QVBoxLayout(&window);
  auto* glyph = new QToolButton(&window);
  MaterialIcon::applyTo(glyph, QStringLiteral("arrow_back"));
  auto* picture = new IconToolButton(&window);
  picture->setIcon(MaterialIcon::icon(QStringLiteral("share"), Qt::black));
  picture->setFixedSize(MaterialIcon::kButtonSize, MaterialIcon::kButtonSize);
  column->addWidget(glyph);
  column->addWidget(picture);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::mouseMove(window.windowHandle(), QPoint(190, 190));
  ASSERT_TRUE(spinUntil([&] { return !glyph->underMouse() && !picture->underMouse(); }));

  for (QAbstractButton* button : {static_cast<QAbstractButton*>(glyph), static_cast<QAbstractButton*>(picture)}) {
    const QImage rest = look(button);
    QTest::mouseMove(window.windowHandle(), button->geometry().center());
    ASSERT_TRUE(spinUntil([&] { return button->underMouse(); }));
    EXPECT_EQ(look(button), rest) << button->metaObject()->className() << " under the pointer";
    QTest::mouseMove(window.windowHandle(), QPoint(190, 190));
    ASSERT_TRUE(spinUntil([&] { return !button->underMouse(); }));
    // Given the focus by hand, as a layer that hands it on might.
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button->hasFocus());
    EXPECT_EQ(look(button), rest) << button->metaObject()->className() << " with the focus";
    button->clearFocus();
  }
}
