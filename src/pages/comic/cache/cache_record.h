#pragma once
// What the comic image cache knows of one stored file, and the events that a
// request for a file receives.

#include <QString>
#include <QtGlobal>

#include <optional>

struct CacheRecord {
  QString url;
  QString key;
  QString relativePath;  // the file's name in the store's folder
  qint64 validTillMs = 0;
  QString eTag;
  qint64 length = 0;
  qint64 touchedMs = 0;  // last use; the clean-up drops what was not used for the stale period
};

// A download under way.
struct DownloadProgress {
  QString url;
  std::optional<qint64> totalSize;
  qint64 downloaded = 0;
};

// A file ready in the cache.
struct CachedFileInfo {
  QString path;  // absolute
  QString url;
  qint64 validTillMs = 0;
  bool fromNetwork = false;
};

// Why a file could not be had. `status` answers are final for the views; the
// two transport kinds are retried by them.
struct CacheFailure {
  enum class Kind {
    status,  // the server answered another status than 200, 202 and 304
    client,  // the connection broke or the answer was cut short
    socket,  // no connection could be made
    file,    // the file could not be written
  };
  Kind kind = Kind::client;
  std::optional<int> status;
  QString url;
  QString message;  // "Invalid statusCode: 404", the socket's words...

  bool isStatus(int code) const { return kind == Kind::status && status == code; }
};
