#pragma once
// Records the addresses the client hands to the browser, instead of opening them.

#include "platform/url_opener.h"

#include <QList>

#include "support/scoped_fake.h"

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

// Installs the fake for the scope and restores the system's afterwards.
using ScopedFakeUrlOpener = ScopedFake<platform::UrlOpener, FakeUrlOpener>;

}  // namespace testing_support
