#pragma once
// The plain app bar of the store and settings pages: a leading button (back arrow
// or cross) that closes the page, the title centred, and optional actions at the end.

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;

class TitleAppBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 56;
  enum class Leading { back, close };

  explicit TitleAppBar(const QString& title, Leading leading = Leading::back, QWidget* parent = nullptr);

  QLabel* title() const { return title_; }
  QToolButton* leadingButton() const { return leading_; }
  // A text action at the end of the bar.
  QToolButton* addAction(const QString& text);

 signals:
  // The leading button was pressed; by default the page's navigator pops.
  void leadingPressed();

 private:
  QHBoxLayout* row_;
  QToolButton* leading_;
  QLabel* title_;
  QWidget* trailing_;
};
