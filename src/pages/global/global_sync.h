#pragma once
// The second phase of start-up, after the services of the first: the comment and
// collection services, the database and the background engines; and what may
// only start once the user has agreed to the privacy terms.

#include <QCoro/QCoroTask>

#include <exception>

class LockedDatabaseFace;

// The user chose to quit a start that could not go on (the database stayed locked).
struct StartupCancelled : std::exception {
  const char* what() const noexcept override { return "the start was cancelled"; }
};

class GlobalSync {
 public:
  // Runs once per process, after Global::init. Answers true. With a `face`, a
  // database that another program keeps locked is waited for with the face
  // shown and asked about when the wait ends (throwing StartupCancelled when the
  // user quits); without one its DatabaseError ends the phase.
  static QCoro::Task<bool> init(LockedDatabaseFace* face = nullptr);

  // Called by the shell after consent (at once on later launches). Starts its
  // steps without waiting for them; a failure of one stops neither the others
  // nor the shell.
  static void agreeProtocolAfterInit();
};
