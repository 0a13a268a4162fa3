#pragma once
// The page of "/read_book": a novel read chapter by chapter. It makes its own
// controller from the route's arguments and hands it down, so two open readers
// never share one.

#include <QWidget>

class BottomPopUpWidget;
class ReadBookController;
class SettingNotifierWidget;
class SideView;

class ReadBookPage : public QWidget {
  Q_OBJECT

 public:
  ReadBookPage(const QVariantMap& arguments, QSize size, QWidget* parent = nullptr);
  ~ReadBookPage() override;

  ReadBookController* controller() const { return controller_; }
  SettingNotifierWidget* settings() const { return settings_; }
  SideView* body() const { return body_; }
  BottomPopUpWidget* popUp() const { return popUp_; }

  // The reader's header and chapter reloader for the bottom pop-up, once for both readers.
  static void registerPopUpParts();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  ReadBookController* controller_;
  SettingNotifierWidget* settings_;
  SideView* body_;
  BottomPopUpWidget* popUp_;
};
