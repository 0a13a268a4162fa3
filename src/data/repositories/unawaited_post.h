#pragma once
// Requests whose answer nobody waits for (reports, marks): started at once, their
// failure only logged, as the client has already raised its error event.

#include "data/entities/wire/json_writer.h"

#include <QString>

#include <QCoro/QCoroTask>

namespace answer {

void postUnawaited(QString path, wire::Json body);
// A request of a repository already started (a GET report, say); `what` names it in the log.
void requestUnawaited(QCoro::Task<> request, QString what);
// The unawaited requests that have not ended yet; a clean shutdown waits for 0.
int unawaitedPostsInFlight();

}  // namespace answer
