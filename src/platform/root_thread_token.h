#pragma once
// The interface thread's token for platform services: one opaque text per run,
// which work handed to a background worker carries so that the worker can tell
// which interface thread it serves.

#include <QString>

namespace platform {

// The run's token when asked on the interface thread; empty on any other thread.
QString rootThreadToken();

}  // namespace platform
