#pragma once
// What a reader shows for a chapter that the service refused without its files:
// the lock, the words of the purchase sheet, and a button that offers the
// purchase again after the sheet was closed. The novel's empty locked page
// paints the same lock.

#include <QWidget>

class QPainter;

class LockedChapterFace : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kLockSize = 48;
  static constexpr int kSpacing = 16;
  static constexpr int kFontSize = 14;

  explicit LockedChapterFace(QWidget* parent = nullptr);

  // The lock of a chapter that must be bought, in `box`.
  static void paintLock(QPainter& painter, const QRectF& box);

 signals:
  void purchaseClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* lockBox_;
};
