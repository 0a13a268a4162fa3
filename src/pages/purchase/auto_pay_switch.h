#pragma once
// The auto-purchase switch of the purchase sheet and the settings page: one flag,
// stored under "auto_pay_chapter", that every chapter content request sends.

#include <QWidget>

#include <functional>

class ConfigService;
class QLabel;

class AutoPaySwitch : public QWidget {
  Q_OBJECT
 public:
  explicit AutoPaySwitch(ConfigService& configService, const QString& label = {}, std::function<void()> onChanged = {},
                         QWidget* parent = nullptr);

  bool isOn() const { return on_; }
  void toggle();
  QLabel* label() const { return label_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  class Track;
  ConfigService& configService_;
  bool on_;
  std::function<void()> onChanged_;
  QLabel* label_ = nullptr;
  Track* track_;
};
