/*
 * Turns the colour and size fields of one shared theme object into the two forms Qt takes: a
 * palette for widgets drawn by the style, and a style sheet for the app bar, bottom bar and tab
 * bars. Both are built afresh from the fields on each call, and applying the theme sets them on
 * the whole application.
 */
#include "common/values/app_theme.h"

#include <QApplication>
#include <QPalette>

const AppTheme& AppTheme::light() {
  static const AppTheme theme;
  return theme;
}

// The alpha is written as 0 to 255, not as a fraction: opaque 0x33, 0x33, 0x33 gives "#333333",
// while Qt::transparent gives "rgba(0, 0, 0, 0)".
QString cssColor(const QColor& color) {
  if (color.alpha() == 255) return color.name(QColor::HexRgb).toUpper();
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(color.red())
      .arg(color.green())
      .arg(color.blue())
      .arg(color.alpha());
}

QPalette AppTheme::palette() const {
  QPalette p;
  p.setColor(QPalette::Window, pageBackground);
  p.setColor(QPalette::Base, pageBackground);
  p.setColor(QPalette::AlternateBase, secondary);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::ButtonText, schemePrimary);
  p.setColor(QPalette::Button, pageBackground);
  // Selections take primary, not the theme's own highlight field, which is transparent.
  p.setColor(QPalette::Highlight, primary);
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::Link, schemePrimary);
  p.setColor(QPalette::PlaceholderText, QColor(0x99, 0x99, 0x99));
  return p;
}

// Each arg call fills the lowest-numbered markers still left, so the calls must follow the
// numbering: three colours fill %1 to %3, the title's size and weight %4 and %5, and so on up to
// the indicator at %12. A new marker in the middle means renumbering the later ones and inserting
// its value at the same place in the chain.
QString AppTheme::styleSheet() const {
  return QStringLiteral(
             "QWidget#AppBar { background: %1; }\n"
             "QWidget#AppBar QToolButton { color: %2; background: transparent; border: none; }\n"
             "QWidget#AppBar QToolButton:pressed { background: rgba(0, 0, 0, 20); border-radius: 20px; }\n"
             "QLabel#AppBarTitle { color: %3; font-size: %4px; font-weight: %5; qproperty-alignment: AlignCenter; }\n"
             "QWidget#BottomNavigationBar { background: %6; }\n"
             "QWidget#BottomNavigationBar QToolButton { color: %7; font-size: %8px; background: transparent; "
             "border: none; }\n"
             "QWidget#BottomNavigationBar QToolButton:checked { color: %9; }\n"
             "QTabWidget::tab-bar { alignment: left; }\n"
             "QTabBar { qproperty-drawBase: 0; qproperty-expanding: 0; }\n"
             "QTabBar::tab { color: %10; background: transparent; border: none; border-bottom: 2px solid "
             "transparent; padding: 6px 12px; }\n"
             "QTabBar::tab:selected { color: %11; border-bottom: 2px solid %12; }\n")
      .arg(cssColor(appBar.background), cssColor(appBar.iconColor), cssColor(appBar.titleColor))
      .arg(appBar.titleFontSize)
      .arg(appBar.titleFontWeight)
      .arg(cssColor(bottomNavigationBar.background), cssColor(bottomNavigationBar.unselectedItem))
      .arg(bottomNavigationBar.labelFontSize)
      .arg(cssColor(bottomNavigationBar.selectedItem), cssColor(tabBar.unselectedLabel), cssColor(tabBar.label),
           cssColor(tabBar.indicator));
}

void AppTheme::apply(QApplication& app) const {
  QApplication::setPalette(palette());
  app.setStyleSheet(styleSheet());
}
