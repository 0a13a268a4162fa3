/*
 * Holds the look of buttons, bars, links and dividers to exact colours and sizes. Some checks read
 * the style values; others apply a style, render the widget off screen and read single pixels,
 * which also proves that the values reach the painting.
 */
#include "common/values/styles.h"
#include "common/values/app_theme.h"
#include "common/values/button_styles.h"
#include "common/widgets/my_divider.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QGraphicsEffect>
#include <QPushButton>

namespace {

// The middle is taken from the image and not from the widget, because a grab on a scaled display
// has more pixels than the widget's size says.
QColor centreOf(QWidget* widget) {
  const QImage image = widget->grab().toImage();
  return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST(ButtonStyles, TheFourLooks) {
  struct Case {
    const char* name;
    ButtonStyle style;
    QColor background;
    QColor foreground;
    std::optional<QColor> shadow;
    QMargins padding;
  };
  const QColor themeText = AppTheme::light().schemePrimary;
  // Shadows are given as ARGB: 0x66BBBFCF has alpha 0x66, about 40 percent. They are built with
  // fromRgba because QColor's constructor from a QRgb drops the alpha.
  const Case cases[] = {
      {"button", ButtonStyles::getButtonStyle(), QColor(0xFE, 0x8C, 0x28), Qt::white, std::nullopt, QMargins()},
      {"white", ButtonStyles::getWiteStyle(), QColor(0xEC, 0xEE, 0xF0), themeText, std::nullopt,
       ButtonStyle::kDefaultPadding},
      {"no shape", ButtonStyles::getNoShapeStyle(), Qt::white, Qt::white, QColor::fromRgba(0x66BBBFCF), QMargins()},
      {"disabled", ButtonStyles::getDisabledStyle(QMargins(8, 4, 8, 4)), QColor(0xDB, 0xD3, 0xD3), Qt::black,
       QColor::fromRgba(0x66BBBFCF), QMargins(8, 4, 8, 4)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.style.resolvedBackground(), c.background) << c.name;
    EXPECT_EQ(c.style.resolvedForeground(), c.foreground) << c.name;
    EXPECT_EQ(c.style.shadow, c.shadow) << c.name;
    EXPECT_EQ(c.style.resolvedPadding(), c.padding) << c.name;
  }
  EXPECT_FALSE(ButtonStyles::getWiteStyle().animationMs.has_value());
  // An unset optional is unequal to 200, so this also proves that a duration is present.
  EXPECT_EQ(ButtonStyles::getButtonStyle().animationMs, 200);
  EXPECT_EQ(ButtonStyles::getDisabledStyle(QMargins(), QSize(120, 50)).resolvedMinimumSize(), QSize(120, 50));
}

TEST(ButtonStyles, AnAppliedStylePaintsTheButton) {
  // The text is a single blank, so that no glyph covers the centre pixel read below.
  QPushButton button(QStringLiteral(" "));
  ButtonStyles::getButtonStyle().applyTo(&button);
  button.resize(200, 50);
  EXPECT_EQ(centreOf(&button), QColor(0xFE, 0x8C, 0x28));

  QPushButton grey(QStringLiteral(" "));
  ButtonStyles::getDisabledStyle(QMargins(), QSize(120, 50)).applyTo(&grey);
  // Read before the resize; the 200 by 50 asked for next is above this minimum and so takes
  // effect.
  EXPECT_EQ(grey.minimumSize(), QSize(120, 50));
  grey.resize(200, 50);
  EXPECT_EQ(centreOf(&grey), QColor(0xDB, 0xD3, 0xD3));
  // The shadow is painted under the surface, never a graphics effect (which paints blank
  // inside a fading parent).
  EXPECT_EQ(button.graphicsEffect(), nullptr);
  EXPECT_EQ(grey.graphicsEffect(), nullptr);
}

TEST(AppTheme, TheStyleSheetPaintsTheNamedBars) {
  const AppTheme& theme = AppTheme::light();
  EXPECT_EQ(theme.primary, QColor::fromRgba(0xFF5C78FF));
  EXPECT_EQ(theme.secondary, QColor::fromRgba(0xFFE7E9F2));
  EXPECT_EQ(theme.palette().color(QPalette::Window), QColor(Qt::white));

  QWidget root;
  root.setStyleSheet(theme.styleSheet());
  auto* appBar = new QWidget(&root);
  // The sheet finds the bars by object name, so a renamed bar would lose its colours.
  // WA_StyledBackground has the background of a plain QWidget drawn from the sheet.
  appBar->setObjectName(QStringLiteral("AppBar"));
  appBar->setAttribute(Qt::WA_StyledBackground);
  appBar->setGeometry(0, 0, 100, 40);
  auto* bottomBar = new QWidget(&root);
  bottomBar->setObjectName(QStringLiteral("BottomNavigationBar"));
  bottomBar->setAttribute(Qt::WA_StyledBackground);
  bottomBar->setGeometry(0, 60, 100, 40);
  auto* title = new QLabel(QStringLiteral("书架"), appBar);
  title->setObjectName(QStringLiteral("AppBarTitle"));
  root.resize(100, 100);
  // The widgets are never shown, so polishing is forced; without it the title's palette and font
  // might not have taken the sheet's values yet.
  root.ensurePolished();
  title->ensurePolished();
  EXPECT_EQ(centreOf(appBar), QColor(0xF8, 0xF5, 0xF5));
  EXPECT_EQ(centreOf(bottomBar), QColor(0xA2, 0xA5, 0xB9));
  EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(0x33, 0x33, 0x33));
  EXPECT_EQ(title->font().pixelSize(), 20);
}

TEST(Styles, LinkAndDefault) {
  EXPECT_TRUE(Styles::linkStyle().underline);
  EXPECT_EQ(Styles::linkStyle().css(),
            QStringLiteral("color: #2196F3; text-decoration: underline; text-decoration-color: #2196F3;"));
  EXPECT_EQ(Styles::defaultStyle().css(), QStringLiteral("color: #000000;"));
  QLabel label;
  // css() serves rich text, while applyTo has to bring the same look to a label through its font
  // and palette.
  Styles::linkStyle().applyTo(&label);
  EXPECT_TRUE(label.font().underline());
  EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0x21, 0x96, 0xF3));
}

TEST(MyDivider, TheThreeDividersDrawTheirLines) {
  // The factory returns a widget without a parent, so the caller owns it.
  std::unique_ptr<QWidget> comments(MyDivider::VERTICAL_COMMONTS());
  comments->resize(200, comments->height());
  EXPECT_EQ(comments->height(), 1);
  const QImage commentLine = comments->grab().toImage();
  // Black at alpha 30 over the background.
  const int under = comments->palette().color(QPalette::Window).red();
  // Worked out from the actual window colour, so the check holds under other palettes: white, 255,
  // gives 255 * 225 / 255 = 225. The tolerance of 2 takes up rounding in the blend.
  EXPECT_NEAR(commentLine.pixelColor(100, 0).red(), under * (255 - 30) / 255, 2);

  std::unique_ptr<QWidget> drop(MyDivider::VERTICAL_DROP());
  EXPECT_EQ(drop->height(), 5);
  const QImage bar = drop->grab().toImage();
  // The line stands upright in the middle of its box: the centre column is coloured in row 2, but
  // neither in row 0 nor at the left edge.
  EXPECT_EQ(bar.pixelColor(bar.width() / 2, 2), QColor(0x39, 0x37, 0x37));
  EXPECT_NE(bar.pixelColor(bar.width() / 2, 0), QColor(0x39, 0x37, 0x37)) << "1 of indent at the top";
  EXPECT_NE(bar.pixelColor(0, 2), QColor(0x39, 0x37, 0x37)) << "2 thick, not the whole box";

  std::unique_ptr<QWidget> second(MyDivider::Divider_2());
  second->resize(200, second->height());
  EXPECT_EQ(second->height(), 10);
  EXPECT_EQ(second->grab().toImage().pixelColor(100, 4), QColor(0xDE, 0xD5, 0xD5));
}

}  // namespace
