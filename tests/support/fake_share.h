#pragma once
// Records the files the client shares, instead of handing them to the system.

#include "platform/clock.h"
#include "platform/share.h"

#include <QList>
#include <QStringList>

#include "support/scoped_fake.h"

namespace testing_support {

class FakeShare final : public platform::Share {
 public:
  QCoro::Task<bool> shareImage(QString path) override {
    shared.append(path);
    sharedAtMs.append(platform::Clock::monotonicMs());
    co_return failuresLeft-- <= 0;
  }

  QStringList shared;
  QList<qint64> sharedAtMs;  // virtual monotonic time of each share
  int failuresLeft = 0;      // the first this many shares fail
};

// Installs the fake for the scope and restores the system's afterwards.
using ScopedFakeShare = ScopedFake<platform::Share, FakeShare>;

}  // namespace testing_support
