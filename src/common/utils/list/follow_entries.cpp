/*
 * Ties an entry list's three change signals to the matching row operations. `rows` is called anew
 * at each signal, so a signal that finds no rows is simply dropped.
 */
#include "common/utils/list/follow_entries.h"

#include "common/utils/list/body_entitys.h"
#include "platform/sliver.h"

void followEntries(BodyEntitys* body, QObject* context, std::function<platform::LazySliver*()> rows) {
  QObject::connect(body, &BodyEntitys::inserted, context, [rows](int first, int n) {
    if (platform::LazySliver* r = rows()) r->insertItems(first, n);
  });
  QObject::connect(body, &BodyEntitys::removed, context, [rows](int first, int n) {
    if (platform::LazySliver* r = rows()) r->removeItems(first, n);
  });
  QObject::connect(body, &BodyEntitys::refreshed, context, [rows] {
    if (platform::LazySliver* r = rows()) r->changeItems(0, r->count());
  });
}
