// Fades and shadows painted, never through graphics effects: a faded box of shadowed
// buttons paints them, keeps its focus and leaves Qt silent.

#include <gtest/gtest.h>

#include <QGraphicsEffect>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/values/button_styles.h"
#include "common/widgets/fade_box.h"
#include "common/widgets/painted_shadow.h"
#include "support/async.h"
#include "support/warning_catcher.h"

namespace {

QColor at(QWidget* window, QWidget* w, QPoint point) {
  return window->grab(QRect(w->mapTo(window, point), QSize(1, 1))).toImage().pixelColor(0, 0);
}

int distance(QColor a, QColor b) {
  return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

TEST(FadeBox, AFadedTreeOfShadowedButtonsPaintsThemAtItsOpacityAndKeepsItsFocus) {
  testing_support::WarningCatcher warnings;
  QWidget window;
  window.resize(300, 200);
  window.setAutoFillBackground(true);
  window.setPalette(QPalette(Qt::white));
  auto* box = new FadeBox(&window);
  box->setGeometry(0, 0, 300, 200);
  auto* face = new QWidget;
  auto* column = new QVBoxLayout(face);
  auto* button = new QPushButton(QStringLiteral("升级"), face);
  ButtonStyles::getButtonStyle().applyTo(button);
  auto* field = new QLineEdit(face);
  column->addWidget(button);
  column->addWidget(field);
  box->setContent(face);
  window.show();
  field->setFocus();
  ASSERT_TRUE(testing_support::spinUntil([&] { return field->hasFocus(); }));
  EXPECT_EQ(button->graphicsEffect(), nullptr) << "the shadow is painted, not an effect";

  const QColor orange(0xFE, 0x8C, 0x28);
  const QPoint inside(button->width() / 2, button->height() / 2 - 6);
  EXPECT_LT(distance(at(&window, button, inside), orange), 8);
  const QPoint where = button->mapTo(&window, inside);  // where the button shows at rest

  struct Step {
    double opacity;
    bool faded;
  };
  for (const Step& s : {Step{0.5, true}, Step{0.0, true}, Step{1.0, false}}) {
    SCOPED_TRACE(s.opacity);
    box->setOpacity(s.opacity);
    EXPECT_EQ(box->fading(), s.faded);
    // What the window shows where the button is: the orange at the box's opacity over white.
    const QColor shown = window.grab(QRect(where, QSize(1, 1))).toImage().pixelColor(0, 0);
    const QColor expected =
        QColor::fromRgbF(float(1 + (orange.redF() - 1) * s.opacity), float(1 + (orange.greenF() - 1) * s.opacity),
                         float(1 + (orange.blueF() - 1) * s.opacity));
    EXPECT_LT(distance(shown, expected), 10) << shown.name().toStdString();
    // While faded the content stands aside (no press reaches it) yet keeps the keyboard.
    EXPECT_EQ(window.childAt(where) == button, !s.faded);
    EXPECT_TRUE(field->hasFocus());
  }
  EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

// Presses on the picture of a fading box: a button under the point takes its click; a
// press that nothing in the content takes goes on to the box's parent once, as it would
// at rest, and never back into the box.
TEST(FadeBox, APressOnThePictureReachesTheContentOrGoesOnToTheParentOnce) {
  struct Parent : QWidget {
    int presses = 0;
    void mousePressEvent(QMouseEvent* e) override {
      ++presses;
      e->accept();
    }
  } window;
  window.resize(300, 200);
  auto* box = new FadeBox(&window);
  box->setGeometry(0, 0, 300, 200);
  auto* face = new QWidget;
  auto* button = new QPushButton(QStringLiteral("发送"), face);
  button->setGeometry(10, 10, 100, 40);
  box->setContent(face);
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  box->setOpacity(0.5);

  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 30));
  EXPECT_EQ(clicks, 1) << "the button under the picture's point takes the click";
  EXPECT_EQ(window.presses, 0);
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
  EXPECT_EQ(window.presses, 1) << "a press the content leaves reaches the parent once";
  EXPECT_EQ(clicks, 1);
}

TEST(PaintedShadow, FallsBelowItsSurfaceInsideTheWidget) {
  const ShadowLook look{.blur = 4, .offset = {0, 1}, .colour = QColor(0, 0, 0, 120), .radius = 0};
  const QMargins room = PaintedShadow::margins(look);
  EXPECT_GT(room.bottom(), room.top()) << "the offset pushes it down";
  QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    PaintedShadow::paint(p, QRectF(10, 10, 20, 20), look);
  }
  EXPECT_LT(image.pixelColor(20, 31).lightness(), 250) << "shadow under the surface";
  EXPECT_EQ(image.pixelColor(20, 2), QColor(Qt::white)) << "nothing far above it";
}

}  // namespace
