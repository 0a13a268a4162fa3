#pragma once
// Watches the machine's connections and keeps the last list the platform
// reported, for the device header's network text and the offline checks.

#include "platform/connectivity.h"

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class ConnetcInfo : public QObject {
  Q_OBJECT

 public:
  explicit ConnetcInfo(QObject* parent = nullptr);
  ~ConnetcInfo() override;

  // Starts the first check (not awaited) and follows every change from then on.
  void ini();
  // Asks the platform now. A platform error is printed and leaves the list as it was.
  QCoro::Task<> initConnectivity();
  // Stops following changes.
  void close();

  // "unknown" until the first answer; else the first kind the list holds, in the
  // order mobile, wifi, ethernet, vpn, bluetooth, other; a list of only none is "other".
  QString env() const;
  // The last list reported; none until the first check or change arrives.
  const std::optional<platform::ConnectivityResults>& results() const { return results_; }

 private:
  void _updateConnectionStatus(const platform::ConnectivityResults& results);

  std::optional<platform::ConnectivityResults> results_;
  QMetaObject::Connection _connectivitySubscription;
  // Bumped by every report, so that a check answered after a change cannot undo it.
  quint64 reports_ = 0;
};
