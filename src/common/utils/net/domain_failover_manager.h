#pragma once
// Keeps the service's roots and switches API roots by itself when one dies.
//
// Three connection failures within 50 s start a switch: a probe of an outside
// site first tells a dead root from a device that is offline; then the current
// root is marked dead and the next root that has not failed for 180 s is taken.
// With none left, the backup roots are asked for a fresh set of roots. The state
// survives restarts, encrypted, in the preferences. Interface thread only.

#include "common/values/launch_options.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

class HttpClient;
class StorageService;

class DomainFailoverManager : public QObject {
  Q_OBJECT

 public:
  static constexpr int kFailureThreshold = 3;
  static constexpr qint64 kFailureWindowMs = 50'000;
  static constexpr qint64 kDeadApiRootMs = 180'000;
  static constexpr qint64 kDeadBackupRootMs = 300'000;
  static constexpr qint64 kProbeTimeoutMs = 3'000;
  static constexpr qint64 kBackupTimeoutMs = 10'000;

  // The built-in roots are those of the run: the build settings or the command line.
  explicit DomainFailoverManager(const LaunchOptions& builtIn = LaunchOptions::current(), QObject* parent = nullptr);
  ~DomainFailoverManager() override;

  // The manager that init() registered; to() requires one, find() may answer none.
  static DomainFailoverManager& to();
  static DomainFailoverManager* find();

  // Takes the preferences store (none keeps the state in memory only), reads the
  // stored state, applies the current roots and registers this manager.
  QCoro::Task<DomainFailoverManager*> init(StorageService* storage);

  // A connection failure under the current API root. Callers do not await it; a
  // request never waits for a switch.
  QCoro::Task<> reportFailure();
  // An accepted answer under the current API root.
  void clearFailureTimes() { failureTimes_.clear(); }

  const QStringList& api() const { return api_; }
  const QString& cdn() const { return cdn_; }
  const QString& domain() const { return domain_; }
  const QStringList& backApi() const { return backApi_; }
  int index() const { return index_; }
  const QMap<QString, QDateTime>& dead() const { return dead_; }
  int failureCount() const { return static_cast<int>(failureTimes_.size()); }
  bool busy() const { return busy_; }

 private:
  void _applyUrls();
  void _loadCache();
  QCoro::Task<> _saveCache();
  QCoro::Task<> _fallback();
  QCoro::Task<> _probeNewApiDomains();

  QCoro::Task<> switchRoots(qint64 failedAtMs);
  // Whether the root failed less than `windowMs` before `nowMs`.
  bool diedWithin(const QString& root, qint64 windowMs, qint64 nowMs) const;
  void markDead(const QString& root);
  HttpClient& probeClient();
  HttpClient& backupClient();

  QStringList builtInApi_;
  QStringList api_;
  QString cdn_;
  QString domain_;
  QStringList backApi_;
  int index_ = 0;
  QMap<QString, QDateTime> dead_;
  // The microseconds of stored dead times, written back as they were read.
  QMap<QString, int> deadMicros_;
  QList<qint64> failureTimes_;  // ms since the epoch
  bool busy_ = false;
  QString probeUrl_;
  QPointer<StorageService> storage_;
  HttpClient* probeClient_ = nullptr;
  HttpClient* backupClient_ = nullptr;
};
