#pragma once
// The plain top bar of a pushed page: a back arrow that closes the page's route
// and a title (plain text, one line, cut with an ellipsis), on the theme's app bar
// colours.

#include <QWidget>

class QLabel;
class QToolButton;
class QHBoxLayout;
class QSpacerItem;

class BackAppBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 56;

  explicit BackAppBar(const QString& title, QWidget* parent = nullptr);

  QLabel* titleLabel() const { return title_; }
  QToolButton* backButton() const { return back_; }
  // Views at the right end, before the title's balancing space.
  void addAction(QWidget* action);
  // An icon button of the Material font at the right end; answers it.
  QToolButton* addIconAction(const QString& icon, int pixelSize = 22);
  // A tab's bar has nothing to go back to: no arrow, the title still centred.
  void setBackShown(bool shown);

  QSize sizeHint() const override { return {375, kHeight}; }

 private:
  QToolButton* back_;
  QLabel* title_;
  QHBoxLayout* actions_;
  QSpacerItem* actionsRoom_;
};
