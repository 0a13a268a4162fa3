#pragma once
// A list that loads more at its end (a reader's chapters, a home channel's pages).

#include "common/utils/list/refresh_type.h"

#include <QCoro/QCoroTask>

class ListRefresh {
 public:
  virtual ~ListRefresh() = default;

  // Nothing more to load.
  virtual bool isLast() const = 0;
  // Loads the next part. Answers false when the load failed; the list has then
  // put its counters back, so that asking again asks for the same part.
  virtual QCoro::Task<bool> skipNext(RefreshType type) = 0;
};
