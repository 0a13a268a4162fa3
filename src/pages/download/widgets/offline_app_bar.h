#pragma once
// The app bar of the offline library's pages: a back arrow that closes the
// page, the title in the middle and the page's actions on the right.

#include <QLabel>
#include <QWidget>

class QHBoxLayout;
class QToolButton;
class QVBoxLayout;

// Makes `page` a white page and answers its column (no margins, no spacing).
QVBoxLayout* whitePageColumn(QWidget* page);

class OfflineAppBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 44;

  explicit OfflineAppBar(const QString& title, bool back = true, QWidget* parent = nullptr);

  // An icon button on the right; answers it.
  QToolButton* addAction(const QString& icon);
  void addActionWidget(QWidget* widget);
  QLabel* title() const { return title_; }

 private:
  QLabel* title_;
  QHBoxLayout* actions_;
};
