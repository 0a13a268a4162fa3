#pragma once
// One process-wide implementation of a platform facility: the system's, made on
// first use, unless one was installed in its place (tests install fakes).

#include <memory>

namespace platform {

template <typename Facility, typename SystemFacility>
class Replaceable {
 public:
  static Facility& instance() {
    std::unique_ptr<Facility>& current = slot();
    if (!current) current = std::make_unique<SystemFacility>();
    return *current;
  }

  // Installs an implementation; null goes back to the system's.
  static void install(std::unique_ptr<Facility> facility) { slot() = std::move(facility); }

 private:
  static std::unique_ptr<Facility>& slot() {
    static std::unique_ptr<Facility> current;
    return current;
  }
};

}  // namespace platform
