#pragma once
// The second phase of start-up, after the services of the first: the comment and
// collection services, the database and the background engines; and what may
// only start once the user has agreed to the privacy terms.

#include <QCoro/QCoroTask>

class GlobalSync {
 public:
  // Runs once per process, after Global::init. Answers true.
  static QCoro::Task<bool> init();

  // Called by the shell after consent (at once on later launches). Starts its
  // steps without waiting for them; a failure of one stops neither the others
  // nor the shell.
  static void agreeProtocolAfterInit();
};
