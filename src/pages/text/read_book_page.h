#pragma once
// The page of "/read_book": a novel read chapter by chapter. It makes its own
// controller from the route's arguments and hands it down, so two open readers
// never share one.

#include <QWidget>

class BottomPopUpWidget;
class PageHost;
class ReadBookController;
class SettingNotifierWidget;
class SideView;

class ReadBookPage : public QWidget {
  Q_OBJECT

 public:
  // Becomes `host`'s page: its bottom pop-up opens the reader's purchases and comments, and a
  // bought chapter is loaded again.
  ReadBookPage(const QVariantMap& arguments, QSize size, PageHost* host, QWidget* parent = nullptr);
  ~ReadBookPage() override;

  ReadBookController* controller() const { return controller_; }
  SettingNotifierWidget* settings() const { return settings_; }
  SideView* body() const { return body_; }
  BottomPopUpWidget* popUp() const { return popUp_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  ReadBookController* controller_;
  SettingNotifierWidget* settings_;
  SideView* body_;
  BottomPopUpWidget* popUp_;
};
