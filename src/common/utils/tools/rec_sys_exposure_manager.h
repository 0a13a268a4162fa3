#pragma once
// Tells the service's recommender which home cards a signed-in reader has really
// seen: a card more than 60 % visible for a second counts once per run, and the
// counted ids go out together at the next ten-second tick.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "platform/observable.h"

#include <memory>

class RecSysExposureManager : public QObject {
  Q_OBJECT

 public:
  static constexpr double kVisibleFraction = 0.6;
  // Virtual milliseconds (platform::Clock).
  struct Durations {
    qint64 dwellMs = 1000;
    qint64 periodMs = 10000;
  };

  // The run's manager, made on first use.
  static RecSysExposureManager& instance();

  explicit RecSysExposureManager(Durations durations, QObject* parent = nullptr);
  RecSysExposureManager() : RecSysExposureManager(Durations{}) {}
  ~RecSysExposureManager() override;

  // A home card's visible fraction changed (0 to 1; NaN counts as hidden).
  void onVisibilityChanged(const QString& channelCode, const QString& bookId, double visibleFraction);
  // A general channel's page closed: its cards' running timers stop.
  void cleanUpPageByPageId(const QString& channelCode);

  // Sends the queued ids at once, as the tick does.
  void _flush();

  const QStringList& pendingIds() const { return pendingIds_; }
  bool isReported(const QString& bookId) const { return reportedIds_.contains(bookId); }
  bool isTiming(const QString& bookId) const { return dwellTimers_.contains(bookId); }
  QString timerChannel(const QString& bookId) const { return timerChannels_.value(bookId); }

 signals:
  // A card stayed visible long enough and was queued.
  void counted(const QString& bookId);
  // The ids of one report, in the order they were counted.
  void reported(const QStringList& bookIds);

 private:
  void _startPeriodicTimer();
  void cancelTimer(const QString& bookId);
  void onSignedInChanged(bool signedIn);
  void followSignIn();

  Durations durations_;
  QStringList pendingIds_;  // insertion order, no repeats (ids are in reportedIds_)
  QSet<QString> reportedIds_;
  QHash<QString, QTimer*> dwellTimers_;
  QHash<QString, QString> timerChannels_;
  QTimer periodicTimer_;
  QPointer<platform::ObservableBase> followed_;
};
