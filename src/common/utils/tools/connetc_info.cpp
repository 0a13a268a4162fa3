#include "common/utils/tools/connetc_info.h"

#include <QDebug>
#include <QPointer>

#include <exception>
#include <utility>

using platform::ConnectivityResult;

ConnetcInfo::ConnetcInfo(QObject* parent) : QObject(parent) {}

ConnetcInfo::~ConnetcInfo() { close(); }

void ConnetcInfo::ini() {
  close();
  _connectivitySubscription = connect(&platform::Connectivity::instance(), &platform::Connectivity::connectivityChanged,
                                      this, &ConnetcInfo::_updateConnectionStatus);
  initConnectivity();  // not awaited: start-up does not wait for the platform
}

QCoro::Task<> ConnetcInfo::initConnectivity() {
  QPointer<ConnetcInfo> self(this);
  const quint64 reportsBefore = reports_;
  try {
    const platform::ConnectivityResults results = co_await platform::Connectivity::instance().checkConnectivity();
    if (self && self->reports_ == reportsBefore) self->_updateConnectionStatus(results);
  } catch (const std::exception& error) {
    qWarning().noquote() << "connectivity check failed:" << error.what();
  }
}

void ConnetcInfo::close() { disconnect(std::exchange(_connectivitySubscription, {})); }

void ConnetcInfo::_updateConnectionStatus(const platform::ConnectivityResults& results) {
  ++reports_;
  results_ = results;
}

QString ConnetcInfo::env() const {
  if (!results_) return QStringLiteral("unknown");
  static const std::pair<ConnectivityResult, const char*> kOrder[] = {
      {ConnectivityResult::mobile, "mobile"},       {ConnectivityResult::wifi, "wifi"},
      {ConnectivityResult::ethernet, "ethernet"},   {ConnectivityResult::vpn, "vpn"},
      {ConnectivityResult::bluetooth, "bluetooth"}, {ConnectivityResult::other, "other"},
      {ConnectivityResult::none, "other"},
  };
  for (const auto& [kind, text] : kOrder) {
    if (results_->contains(kind)) return QString::fromLatin1(text);
  }
  return QStringLiteral("unknown");
}
