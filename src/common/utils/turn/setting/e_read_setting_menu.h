#pragma once
// The novel reader's settings menu (font size, background, turn way) and the
// tiles it is drawn with, which the comic settings menu draws with too.

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class SettingNotifierWidget;

// One 36 x 36 choice tile: a radial gradient from `from` to dark grey, tight
// when selected; a prohibited tile has a red border and a no-entry mark.
class SettingCard : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kSize = 36;
  static constexpr double kSelectedRadius = 1.0;
  static constexpr double kUnselectedRadius = 10.0;
  static constexpr int kProhibitedMark = 17;

  SettingCard(QString text, QColor from, bool selected, bool prohibited, QWidget* parent = nullptr);
  bool selected() const { return selected_; }
  bool prohibited() const { return prohibited_; }
  void setSelected(bool selected);
  double gradientRadius() const { return selected_ ? kSelectedRadius : kUnselectedRadius; }
  QSize sizeHint() const override { return {kSize, kSize}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor from_;
  bool selected_;
  bool prohibited_;
};

class EReadSettingMenu : public QWidget {
  Q_OBJECT

 public:
  static constexpr quint32 kLightOrange = 0xFFFFE0B2;
  static constexpr quint32 kWhite = 0xFFFFFFFF;
  static constexpr quint32 kLightBlue = 0xFFBBDEFB;

  explicit EReadSettingMenu(SettingNotifierWidget* settings, QWidget* parent = nullptr);

  static QLabel* buildTitle(const QString& text, QWidget* parent);
  static SettingCard* buildCard(const QString& text, bool selected, std::function<void()> onTap, QWidget* parent);
  static SettingCard* buildBg(const QColor& color, bool selected, std::function<void()> onTap, QWidget* parent);
  static SettingCard* buildCardProhibit(const QString& text, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void build();
  // Moves the marks to the live values; the tiles stay.
  void select();

  QPointer<SettingNotifierWidget> settings_;
  std::vector<std::pair<SettingCard*, double>> sizes_;
  std::vector<std::pair<SettingCard*, quint32>> grounds_;
  std::vector<std::pair<SettingCard*, int>> ways_;
};
