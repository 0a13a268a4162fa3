#pragma once
// One attempt at one file: a GET with the downloads' User-Agent, continued with
// "Range" from the bytes already on disk, the body written to the file as it
// arrives, on the worker's own thread. 200 rewrites the file, 206 appends only
// when its range starts where the file ends. Worker thread only.

#include "pages/download/worker/http_get.h"
#include "platform/output_file.h"

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

struct TransferOutcome {
  enum class Kind {
    accepted,           // the whole file is on disk
    notAccepted,        // a status other than 200/206 (below 500): nothing written
    cancelled,          // through the job's handle
    connectionFailure,  // connect failed, no data for too long, or the body ended short
    otherFailure,       // 500 and above, file errors, a range that does not fit
  };
  Kind kind = Kind::otherFailure;
  int status = 0;
  QString detail;
  qint64 fileSize = 0;  // bytes on disk when accepted
};

class FileTransfer : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 kReceiveTimeoutMs = 30000;
  static constexpr qint64 kChunk = 256 * 1024;

  using Progress = std::function<void(qint64 received, qint64 total)>;

  // `expectedSize`: the service's size of the file, when it gave one. The file is
  // written through `disk`, which outlives the transfer.
  FileTransfer(HttpConnections* connections, QString url, QString path, std::optional<qint64> expectedSize,
               QString userAgent, Progress progress, platform::Disk& disk, QObject* parent = nullptr);

  void start();
  void cancel();
  const TransferOutcome& outcome() const { return outcome_; }
  bool isDone() const { return done_; }

 signals:
  void finished();

 private:
  bool onHeaders();
  bool onData(QByteArrayView bytes);
  void onFinished();
  void onIdle();
  void finish(TransferOutcome::Kind kind, QString detail = {});
  void openFile(platform::OutputFile::Mode mode);
  void failWrite();

  HttpConnections* connections_;
  QString url_;
  QString path_;
  std::optional<qint64> expectedSize_;
  QString userAgent_;
  Progress progress_;
  platform::Disk& disk_;

  QPointer<HttpGet> get_;
  std::unique_ptr<platform::OutputFile> file_;  // open while the body is written
  QTimer idle_;
  qint64 onDisk_ = 0;  // L: the length before this attempt
  qint64 received_ = 0;
  qint64 total_ = -1;  // the answer's announced length
  int status_ = 0;
  bool writing_ = false;
  bool cancelled_ = false;
  bool timedOut_ = false;
  bool done_ = false;
  TransferOutcome outcome_;
};
