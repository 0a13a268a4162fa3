#pragma once
// Installs a fake of a platform facility for a scope and restores the system's
// implementation afterwards.

#include <memory>

namespace testing_support {

template <typename Facility, typename Fake>
class ScopedFake {
 public:
  ScopedFake() {
    auto fake = std::make_unique<Fake>();
    fake_ = fake.get();
    Facility::install(std::move(fake));
  }
  ~ScopedFake() { Facility::install(nullptr); }
  ScopedFake(const ScopedFake&) = delete;
  ScopedFake& operator=(const ScopedFake&) = delete;

  Fake& operator*() const { return *fake_; }
  Fake* operator->() const { return fake_; }

 private:
  Fake* fake_;
};

}  // namespace testing_support
