#pragma once
// The comics filter bar: one header per menu, and the panel of its categories'
// chips that drops down below the bar over the rest of its page, in the page's
// sheet layer.

#include <QPointer>
#include <QWidget>

namespace platform {
class AnimationController;
}
class ClassifyController;
class QHBoxLayout;

class DropDownMenu : public QWidget {
  Q_OBJECT

 public:
  explicit DropDownMenu(ClassifyController& controller, QWidget* parent = nullptr);
  ~DropDownMenu() override;

  void rebuild();
  // A header tap.
  void toggle(int menu);
  // The panel now showing (scrim and filter panel), or null.
  QWidget* panel() const { return panel_; }
  QWidget* filterWidget() const { return filter_; }
  QList<QWidget*> headers() const;
  platform::AnimationController* animation() const { return animation_; }

  void _showOverlay(int menu);
  void _hideOverlay();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* buildFilterWidget(int menu, QWidget* parent);
  void fillFilterWidget();
  void placePanel();

  ClassifyController& controller_;
  QHBoxLayout* row_;
  QPointer<QWidget> panel_;
  QPointer<QWidget> filter_;
  int panelMenu_ = -1;
  bool stale_ = false;  // the models changed while out of sight
  platform::AnimationController* animation_;
};
