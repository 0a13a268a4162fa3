#pragma once
// The live novel settings of one reader, handed down to its body: a change is
// stored at once and told to the body, which re-lays, switches mode or repaints.

#include "common/utils/turn/setting/setting_storage.h"

#include <QColor>
#include <QObject>

#include <optional>

class SettingNotifierWidget : public QObject {
  Q_OBJECT

 public:
  explicit SettingNotifierWidget(SettingStorage initial, QObject* parent = nullptr)
      : QObject(parent), values_(initial) {}

  QColor color() const { return QColor::fromRgba(values_.color); }
  double fontSize() const { return values_.fontSize; }
  int turnPagesWay() const { return values_.turnPagesWay; }
  TurnPagesWay turnWay() const { return values_.way(); }
  const SettingStorage& values() const { return values_; }

  // Nothing happens unless a given value differs from the live one; else the
  // given values are stored (not awaited) and taken over.
  void update(std::optional<QColor> color, std::optional<double> fontSize, std::optional<int> turnPagesWay);

 signals:
  void changed();

 private:
  SettingStorage values_;
};
