#pragma once
// The home tab's controller, registered by the shell's binding and living as long
// as the shell. It is made with no channel builders; the home channels fill it in.

class PlusHomeController {
 public:
  PlusHomeController() = default;
  virtual ~PlusHomeController() = default;
};
