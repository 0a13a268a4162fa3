#pragma once
// The update check: the newest version and the device number the service gives this machine.

#include "data/entities/check_update_response.h"

#include <QCoro/QCoroTask>

class AppRepository {
 public:
  // Needs an object as data; anything else fails the call.
  static QCoro::Task<CheckUpdateResponse> checkUpdate();
};
