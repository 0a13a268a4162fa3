#pragma once
// The mine tab's controller, registered by the shell's binding and living as long
// as the shell. The mine tab fills it in.

class MineController {
 public:
  MineController() = default;
  virtual ~MineController() = default;
};
