#pragma once
// The application's one light theme: the palette and style sheet the
// application gets at start, and the colours and sizes views draw with.
// Widgets pick up the style sheet's rules by object name: "AppBar" and
// "AppBarTitle" (the top bar and its title), "BottomNavigationBar", and every QTabBar.

#include <QColor>
#include <QString>

class QApplication;
class QPalette;

struct AppTheme {
  struct AppBar {
    QColor background{0xF8, 0xF5, 0xF5};
    int elevation = 1;
    QColor iconColor{0x33, 0x33, 0x33};
    bool centerTitle = true;
    int titleFontSize = 20;  // also the toolbar texts
    int titleFontWeight = 500;
    QColor titleColor{0x33, 0x33, 0x33};
  };
  struct BottomNavigationBar {
    QColor background{0xA2, 0xA5, 0xB9};
    QColor selectedItem{0xEE, 0xF0, 0xF9};
    QColor unselectedItem{Qt::white};
    int labelFontSize = 12;
  };
  struct TabBar {
    bool indicatorAsWideAsLabel = true;
    QColor divider{Qt::transparent};
    QColor label{0x0D, 0x0E, 0x0F};
    QColor unselectedLabel{0x2C, 0x2C, 0x2C};
    QColor indicator{0x21, 0x96, 0xF3};
    bool alignedToStart = true;
  };

  QColor primary{0x5C, 0x78, 0xFF};
  QColor secondary{0xE7, 0xE9, 0xF2};
  // The colour scheme's own primary, which plain buttons and the tab indicator take.
  QColor schemePrimary{0x21, 0x96, 0xF3};
  QColor pageBackground{Qt::white};
  QColor text{0x1C, 0x1B, 0x1F};
  QColor splash{Qt::transparent};  // no ripple on taps
  QColor highlight{Qt::transparent};
  AppBar appBar;
  BottomNavigationBar bottomNavigationBar;
  TabBar tabBar;

  static const AppTheme& light();

  QPalette palette() const;
  QString styleSheet() const;
  // Gives the application this palette and style sheet.
  void apply(QApplication& app) const;
};

// "#RRGGBB", or "rgba(r, g, b, a)" when not opaque: colours as style sheets take them.
QString cssColor(const QColor& color);
