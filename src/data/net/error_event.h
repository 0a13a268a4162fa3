#pragma once
// What a failed API request tells the error service, and how it is sent there.

#include "data/net/error_entity.h"

#include <QList>
#include <QString>

#include <optional>

// The extra map that travels with every API request to its answer or failure.
struct RequestExtra {
  // The kinds for which the error service may show a tip; empty keeps a failure silent.
  QList<ErrorEntity> tipUseErrors;
  // When the request left, milliseconds since the epoch; set as it is sent.
  std::optional<qint64> requestStartTime;

  // Whether the list holds that very kind (same family, same code).
  bool lists(const ErrorEntity& kind) const { return tipUseErrors.contains(kind); }

  // "{tipUseErrors: [{message:…,code:0}], requestStartTime: 1700000000000}"
  QString toString() const;
};

struct ErrorEvent {
  ErrorEntity errorEntity;
  RequestExtra extra;
  QString url;

  // "{errorEntity:" + kind + ",extra:" + extra + "},url:" + url
  QString toString() const;
};

class ErrorPasser {
 public:
  // Puts the event on the global bus and returns at once.
  static void on(const ErrorEvent& event);
};
