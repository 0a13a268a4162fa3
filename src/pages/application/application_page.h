#pragma once
// The page of "/application": the bottom tabs once the server's page
// configuration has loaded; until then the loading face, or the network-error
// face after a failure, trying again every second. Once loaded it asks for
// consent on the first launch and then starts what may run only after it.

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class ApplicationController;
class StateStack;
class QTimer;

class ApplicationPage : public QWidget {
  Q_OBJECT

 public:
  // What the page shows; it moves from loading to one of the others, between the
  // first three while retrying, and stays at loaded once there.
  enum LoadState { loading = 0, offline = 1, failed = 2, loaded = 3 };
  static constexpr qint64 kRetryMs = 1000;
  static constexpr qint64 kUpdateCheckDelayMs = 3000;

  explicit ApplicationPage(QWidget* parent = nullptr);
  ~ApplicationPage() override;

  int loadState() const { return loadState_; }
  bool isRetrying() const;
  // The face or the bar page now shown.
  QWidget* content() const;

  // One loading run's answer: the state it leads to.
  QCoro::Task<int> load();

 signals:
  void loadStateChanged(int state);

 private:
  void run();
  void answered(int state);
  void rebuild();
  void consentCheck();
  void agreed();

  ApplicationController& controller_;
  int loadState_ = loading;
  QTimer* retry_ = nullptr;
  bool consentChecked_ = false;
  StateStack* stack_;
};
