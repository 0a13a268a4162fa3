#pragma once
// What the tests of answers kept in interface_cache stand on: a real database file,
// the configuration service over a fake machine whose network goes and comes at will,
// and time that stands nearly still, so that lifetimes pass only through
// Clock::advance and a busy machine cannot age a row between two calls.

#include "common/services/config_service.h"
#include "data/service/database/local_database.h"
#include "platform/clock.h"
#include "platform/services.h"
#include "support/async.h"
#include "support/fake_connectivity.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace cache_testing {

class CacheEnvironment {
 public:
  // Once the preferences store is open.
  void open() {
    platform::Clock::setScale(1e-4);
    testing_support::await(LocalDatabase::init(dir_.path() + QStringLiteral("/databases/my_database.db")));
    testing_support::await(platform::Services::putAsync(ConfigService::create()));
    QCoreApplication::processEvents();  // the first connectivity answer
  }
  void close() {
    platform::Services::reset();
    testing_support::await(LocalDatabase::close());
  }

  void goOffline() { machine_.connectivity().change({platform::ConnectivityResult::none}); }
  void goOnline() { machine_.connectivity().change({platform::ConnectivityResult::wifi}); }

 private:
  testing_support::ScopedFakeMachine machine_;  // before the configuration service, whose watcher hears it
  QTemporaryDir dir_;
};

}  // namespace cache_testing
