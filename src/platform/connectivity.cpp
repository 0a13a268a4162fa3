/*
 * Translates Qt's network information into connection results, on request and as a change signal.
 * Both ways go through the same translation of the same QNetworkInformation instance. Callers
 * reach the implementation through a Replaceable holder, which install() can fill with another
 * one.
 */
#include "platform/connectivity.h"

#include "platform/replaceable.h"

#include <QNetworkInformation>

namespace platform {
namespace {

// One result per state: no reachability at all is `none`, else the medium.
ConnectivityResults resultsOf(const QNetworkInformation& info) {
  // Only Disconnected counts as no connection; a local, site-wide or unknown reachability still
  // goes on to the medium.
  if (info.reachability() == QNetworkInformation::Reachability::Disconnected) return {ConnectivityResult::none};
  switch (info.transportMedium()) {
    case QNetworkInformation::TransportMedium::Ethernet:
      return {ConnectivityResult::ethernet};
    case QNetworkInformation::TransportMedium::WiFi:
      return {ConnectivityResult::wifi};
    case QNetworkInformation::TransportMedium::Cellular:
      return {ConnectivityResult::mobile};
    case QNetworkInformation::TransportMedium::Bluetooth:
      return {ConnectivityResult::bluetooth};
    case QNetworkInformation::TransportMedium::Unknown:
      break;
  }
  return {ConnectivityResult::other};
}

class SystemConnectivity final : public Connectivity {
 public:
  SystemConnectivity() {
    // instance() stays null until a backend is loaded. If loading fails, no signal is connected
    // and checkConnectivity() throws.
    if (!QNetworkInformation::instance()) QNetworkInformation::loadDefaultBackend();
    if (QNetworkInformation* info = QNetworkInformation::instance()) {
      // Either signal leads to report(), which reads both properties afresh, so one network switch
      // may be announced twice with the same result.
      connect(info, &QNetworkInformation::reachabilityChanged, this, &SystemConnectivity::report);
      connect(info, &QNetworkInformation::transportMediumChanged, this, &SystemConnectivity::report);
    }
  }

  QCoro::Task<ConnectivityResults> checkConnectivity() override {
    const QNetworkInformation* info = QNetworkInformation::instance();
    // Thrown inside the coroutine, so the error reaches the caller when the task is awaited, not
    // at the call.
    if (!info) throw ConnectivityError("no network information backend");
    co_return resultsOf(*info);
  }

 private:
  void report() {
    if (const QNetworkInformation* info = QNetworkInformation::instance()) emit connectivityChanged(resultsOf(*info));
  }
};

using InstalledConnectivity = Replaceable<Connectivity, SystemConnectivity>;

}  // namespace

Connectivity& Connectivity::instance() { return InstalledConnectivity::instance(); }

void Connectivity::install(std::unique_ptr<Connectivity> connectivity) {
  InstalledConnectivity::install(std::move(connectivity));
}

}  // namespace platform
