#pragma once
// The events that one request for a cached file receives, in order: progress
// while it downloads, the file (the cached one and then a fresh one), a failure,
// and last `closed`. Events are delivered from the event loop, never inside the
// call that made the stream, so a caller may connect after it got the stream.

#include "pages/comic/cache/cache_record.h"

#include <QObject>

#include <functional>

// The events of a file request, as a download and each of its listeners see them.
class FileEvents : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 signals:
  void progress(const DownloadProgress& progress);
  void file(const CachedFileInfo& file);
  void failed(const CacheFailure& failure);
  void closed();
};

class FileStream : public FileEvents {
  Q_OBJECT

 public:
  explicit FileStream(QObject* parent = nullptr) : FileEvents(parent) {}

  bool isClosed() const { return closed_; }
  // The listener has gone: no more events. The stream deletes itself once closed.
  void cancel();

  // The producer's side.
  void addProgress(const DownloadProgress& progress);
  void addFile(const CachedFileInfo& file);
  void addError(const CacheFailure& failure);
  void close();

 private:
  // Emits from the event loop, unless the stream has closed or its listener left.
  void deliver(std::function<void()> emitter);

  bool closed_ = false;
  bool cancelled_ = false;
};
