#pragma once
// A POST whose answer nobody waits for (reports, marks): started at once, its
// failure only logged, as the client has already raised its error event.

#include "data/entities/wire/json_writer.h"

#include <QString>

namespace answer {

void postUnawaited(QString path, wire::Json body);
// The unawaited posts that have not ended yet; a clean shutdown waits for 0.
int unawaitedPostsInFlight();

}  // namespace answer
