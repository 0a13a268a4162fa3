/*
 * Ties a row of buttons to an upper area with two faces. Both faces are built once and live as
 * long as the panel, so a flip changes which one shows and loses no state in either.
 */
#pragma once
// The novel reader's panel content: the page controls or the settings menu
// above, the row of buttons below (chapters, settings, comments, listen).

#include <QPointer>
#include <QWidget>

#include <functional>

class ChapterTitleListControllor;
class EReadSettingMenu;
class PageContorlButton;
class PanelControl;
class QStackedLayout;
class QToolButton;
class ReadController;
class SettingNotifierWidget;
class SlidingSheetController;

class ReadControlEbookButton : public QWidget {
  Q_OBJECT

 public:
  ReadControlEbookButton(const QString& bookId, const QString& bookTitle, std::function<void()> onMenu,
                         std::function<void()> onSettings, std::function<void()> onListen, QWidget* parent = nullptr);

 private:
  QToolButton* menu_;
  QToolButton* settings_;
  // Null for a local book; test it before use.
  QWidget* comment_ = nullptr;
  QToolButton* listen_;
};

class ControlEbookPanel : public QWidget {
  Q_OBJECT

 public:
  ControlEbookPanel(PanelControl* panelControl, ReadController* controller, SlidingSheetController* sheet,
                    ChapterTitleListControllor* chapters, SettingNotifierWidget* settings,
                    std::function<void()> onListen, QWidget* parent = nullptr);

  EReadSettingMenu* menu() const { return menu_; }
  ReadControlEbookButton* buttons() const { return buttons_; }

 private:
  void flip();

  // Not owned: a QPointer turns null when its object is destroyed, and a tap for the chapter list
  // then does nothing.
  QPointer<ReadController> controller_;
  QPointer<SlidingSheetController> sheet_;
  QPointer<ChapterTitleListControllor> chapters_;
  // Must agree with the stack's starting index 0, so that the first flip brings up the settings
  // menu.
  bool showControls_ = true;
  QStackedLayout* upper_;
  PageContorlButton* controls_;
  EReadSettingMenu* menu_;
  ReadControlEbookButton* buttons_;
};
