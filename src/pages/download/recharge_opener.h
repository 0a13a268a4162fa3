#pragma once
// How the download bar opens the recharge page: the store registers its
// opener at start-up; until then "充值" opens nothing.

#include <functional>

class QWidget;

class RechargeOpener {
 public:
  using Opener = std::function<void(QWidget* over)>;

  static void set(Opener opener);
  static void open(QWidget* over);
};
