/*
 * Prints a cache row as one line.
 */
#include "data/modle/interface_cache.h"

#include "data/modle/model_text.h"

QString InterfaceCache::toString() const {
  using model_text::show;
  // One arg() call fills all six places together, so a "%2" inside a stored body stays as it is.
  return QStringLiteral("InterfaceCache{id: %1, key: %2, param: %3, body: %4, expirTime: %5, createTime: %6}")
      .arg(show(id), show(key), show(param), show(body), show(expirTime), show(createTime));
}
