#include "pages/global/update_check.h"

void UpdateCheck::start() {}
