#pragma once
// The comic reader's bottom panel: the settings menu (旋转, 翻页, 页数) above a
// row of buttons (chapter list, comments, previous and next chapter).

#include <QPointer>
#include <QWidget>

#include <functional>

class ChapterTitleListControllor;
class ComicReadController;
class DetailsService;
class SlidingSheetController;

namespace comic {

class SettingNotifierWidget;

class ReadSettingMenu : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRadius = 10;

  explicit ReadSettingMenu(SettingNotifierWidget* settings, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuild();

  QPointer<SettingNotifierWidget> settings_;
};

class ReadControlButton : public QWidget {
  Q_OBJECT

 public:
  ReadControlButton(const QString& bookId, const QString& title, std::function<void()> onMenu,
                    ComicReadController* controller, QWidget* parent = nullptr);
};

class ControlPanel : public QWidget {
  Q_OBJECT

 public:
  ControlPanel(ComicReadController* controller, DetailsService& details, SlidingSheetController* sheet,
               ChapterTitleListControllor* chapters, SettingNotifierWidget* settings, QWidget* parent = nullptr);
  ReadSettingMenu* menu() const { return menu_; }

 private:
  ReadSettingMenu* menu_;
};

}  // namespace comic
