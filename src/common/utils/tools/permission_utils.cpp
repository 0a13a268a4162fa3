/*
 * Turns the offline fact read from ClientFacts into a status code.
 */
#include "common/utils/tools/permission_utils.h"

#include "data/repositories/client_facts.h"

int PermissionUtils::networkStatus() { return ClientFacts::offlineNow() ? kOffline : kOnline; }
