#pragma once
// Keeps the lazily built rows of a list or pager in step with an entry list, so
// that a page or a chapter added at the end keeps every row already built (their
// widgets, their pictures, the scroll place) and only the new rows are built.

#include <QObject>

#include <functional>

class BodyEntitys;

namespace platform {
class LazySliver;
}

// Entries inserted or removed insert or remove rows; `refreshed` builds the built
// rows again. `rows` gives the rows of the moment (none while there are none);
// the following ends with `context`.
void followEntries(BodyEntitys* body, QObject* context, std::function<platform::LazySliver*()> rows);
