#pragma once
// What the machine's network connections are, and when that changes. The Qt
// implementation reads QNetworkInformation; tests install a fake.

#include <QList>
#include <QObject>

#include <QCoro/QCoroTask>

#include <memory>
#include <stdexcept>

namespace platform {

// The kinds of connection a result list may hold; `none` means no connection at all.
enum class ConnectivityResult { mobile, wifi, ethernet, vpn, bluetooth, other, none };
using ConnectivityResults = QList<ConnectivityResult>;

// The platform cannot tell (no backend, the query failed).
class ConnectivityError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Connectivity : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // The current connections; throws ConnectivityError when the platform cannot tell.
  virtual QCoro::Task<ConnectivityResults> checkConnectivity() = 0;

  // The connectivity in use: the system's unless one was installed.
  static Connectivity& instance();
  // Installs one (null restores the system's); watchers of the old one stop hearing it.
  static void install(std::unique_ptr<Connectivity> connectivity);

 signals:
  void connectivityChanged(const platform::ConnectivityResults& results);
};

}  // namespace platform
