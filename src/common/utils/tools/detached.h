#pragma once
// Starts work that nobody waits for. It runs on by itself; a failure of it ends
// there and is written to the log under `what`, so it stops nothing else.

#include <QString>

#include <QCoro/QCoroTask>

void detached(QCoro::Task<> task, QString what);
