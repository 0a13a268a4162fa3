#pragma once
// Records the addresses the client hands to the browser, instead of opening them.

#include "platform/url_opener.h"

#include <QList>

#include <memory>

namespace testing_support {

class FakeUrlOpener final : public platform::UrlOpener {
 public:
  bool open(const QUrl& url) override {
    opened.append(url);
    return accept;
  }

  QList<QUrl> opened;
  bool accept = true;
};

// Installs a fake opener for the scope and restores the system's afterwards.
class ScopedFakeUrlOpener {
 public:
  ScopedFakeUrlOpener() {
    auto fake = std::make_unique<FakeUrlOpener>();
    opener_ = fake.get();
    platform::UrlOpener::install(std::move(fake));
  }
  ~ScopedFakeUrlOpener() { platform::UrlOpener::install(nullptr); }
  ScopedFakeUrlOpener(const ScopedFakeUrlOpener&) = delete;
  ScopedFakeUrlOpener& operator=(const ScopedFakeUrlOpener&) = delete;

  FakeUrlOpener& operator*() const { return *opener_; }
  FakeUrlOpener* operator->() const { return opener_; }

 private:
  FakeUrlOpener* opener_;
};

}  // namespace testing_support
