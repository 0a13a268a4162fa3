#pragma once
// The "/classify" page: the book-type tabs, the comics filter bar and the grid.

#include <QWidget>

class ClassifyController;
class DropDownMenu;
class NewPullOrdinaryRefreshWidget;
class QLabel;

class ClassifyPage : public QWidget {
  Q_OBJECT

 public:
  // Takes over the controller.
  explicit ClassifyPage(ClassifyController* controller, QWidget* parent = nullptr);
  ~ClassifyPage() override;

  ClassifyController& controller() const { return *controller_; }
  QList<QLabel*> tabLabels() const { return tabs_; }
  DropDownMenu* dropDownMenu() const { return menu_; }
  NewPullOrdinaryRefreshWidget* grid() const { return grid_; }

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  void applyModels();

  ClassifyController* controller_;
  QList<QLabel*> tabs_;
  DropDownMenu* menu_;
  NewPullOrdinaryRefreshWidget* grid_;
};
