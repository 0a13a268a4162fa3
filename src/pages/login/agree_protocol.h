#pragma once
// The agreement line of the sign-in form: a checkbox (unchecked at first) and
// "已阅读并同意服务条款" with the links "用户协议" / "隐私协议", which open "/web".
// The checkbox border moves to the given colour over 2 s with a bouncing curve.

#include <QColor>
#include <QWidget>

#include <functional>

class QLabel;
class QVariantAnimation;

class AgreeProtocol : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kBorderMs = 2000;
  static constexpr int kFontSize = 12;

  AgreeProtocol(std::function<void(bool)> onChanged, QColor borderColor, QWidget* parent = nullptr);

  bool isChecked() const { return checked_; }
  void toggle();
  // Animates the checkbox border to `color`.
  void setBorderColor(const QColor& color);
  QColor borderColor() const { return border_; }
  QColor targetBorderColor() const { return target_; }
  QLabel* text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QRect boxRect() const;

  std::function<void(bool)> onChanged_;
  bool checked_ = false;
  QColor border_;
  QColor target_;
  QVariantAnimation* animation_;
  QLabel* text_;
};
