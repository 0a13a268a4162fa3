#pragma once
// Snack bars: a card with a title and a message that slides in near the top or
// the bottom edge of a window, stays a while and slides out again. A window
// shows one at a time: a new one replaces the one shown at once. Each is a
// floating layer of the window's OverlayHost, so it stays above the pages and
// leaves the rest of the window usable. Its text is shown as plain text.

#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;

namespace platform {

class AnimationController;

enum class SnackPosition { top, bottom };

struct SnackBarOptions {
  QString title;
  QString message;
  SnackPosition position = SnackPosition::top;
  // Space kept between the card and the window's edges (top or bottom as placed).
  QMargins margin;
  qint64 durationMs = 3000;  // on screen, between sliding in and sliding out
};

class SnackBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSlideMs = 300;

  // Shows a snack bar in the window of `widget`, in place of the one shown there.
  static void show(QWidget* widget, SnackBarOptions options);
  // The snack bar on screen in the window of `widget`, or null.
  static SnackBar* current(const QWidget* widget);

  const SnackBarOptions& options() const { return options_; }
  QLabel* titleLabel() const { return title_; }
  QLabel* messageLabel() const { return message_; }
  // Where the card rests once it has slid in.
  QRect restingGeometry() const;

 signals:
  // Slid out and about to be deleted.
  void dismissed();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  friend class SnackBarSlot;
  SnackBar(SnackBarOptions options, QWidget* window);

  void start();
  void place();

  SnackBarOptions options_;
  QPointer<QWidget> window_;
  QLabel* title_;
  QLabel* message_;
  AnimationController* slide_;
  bool leaving_ = false;
};

}  // namespace platform
