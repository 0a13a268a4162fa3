#pragma once
// What a reader shows for a chapter that the service refused without its files:
// the lock, the words of the purchase sheet, and a button that offers the
// purchase again after the sheet was closed; or, for a chapter refused until the
// user signs in, a button that opens the sign-in. The novel's empty locked page
// paints the same lock.

#include <QWidget>

class QPainter;

class LockedChapterFace : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kLockSize = 48;
  static constexpr int kSpacing = 16;
  static constexpr int kFontSize = 14;

  enum class Ask { purchase, signIn };

  explicit LockedChapterFace(Ask ask = Ask::purchase, QWidget* parent = nullptr);

  // The lock of a chapter that must be bought, in `box`.
  static void paintLock(QPainter& painter, const QRectF& box);

 signals:
  // Its button was pressed: buy the chapter, or sign in.
  void asked();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* lockBox_;
};
