/*
 * Turns each request for the system bars into one setBars call; nothing is remembered here, so the
 * latest call decides.
 */
#include "common/utils/tools/system_status_utils.h"

#include "platform/system_ui.h"

void SystemStatusUtils::hide() { platform::SystemUi::instance().setBars(platform::SystemBars::none); }

void SystemStatusUtils::show() { platform::SystemUi::instance().setBars(platform::SystemBars::top); }

void SystemStatusUtils::showAll() { platform::SystemUi::instance().setBars(platform::SystemBars::topAndBottom); }

void SystemStatusUtils::op(bool visible) { visible ? show() : hide(); }
