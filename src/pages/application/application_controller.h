#pragma once
// The shell's controller: the bottom tabs built once from the server's page
// configuration, the page controller that switches them, the unread count of the
// mine tab, and the files opened with the client. Registered lazily by the
// shell's binding; it lives as long as the shell.

#include "common/utils/tools/my_file.h"
#include "pages/application/application_vo.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>

namespace platform {
class PageController;
}

// The server's configuration cannot make the tabs (a page without a name).
class PageConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ApplicationController : public QObject {
  Q_OBJECT

 public:
  explicit ApplicationController(QObject* parent = nullptr);
  ~ApplicationController() override;

  // Starts at page 0 and keeps its page; the bar page attaches its page view to it.
  platform::PageController* pageController() const { return pageController_; }
  const QList<ApplicationVO>& tabs() const { return tabs_; }

  // The tabs: the built list once there is one; otherwise builds it from the page
  // configuration, one tab per page in the server's order. A list stored by
  // another call meanwhile stays. Throws what the request throws, and
  // PageConfigError for a page without a name.
  QCoro::Task<QList<ApplicationVO>> loadData();

  // With a local shelf tab, takes the files opened with the client from now on.
  void handleIncomingLinks(const QList<ApplicationVO>& tabs);
  // Imports `files` when the local shelf allows it, then shows the local shelf.
  QCoro::Task<> importOpenFiles(QList<MyFile> files, std::optional<ImportPageConfig> config);
  // Shows the first tab of `pageType` (the first tab when none has it), at once,
  // while the bar page is on screen; does nothing otherwise.
  void handleJumpToPage(int pageType);
  // While signed in, puts each unread count of the message pull into the badge.
  // Throws when the pull fails.
  QCoro::Task<> handlePullMessage();
  // Puts `count` into the badge, when there is one.
  void notifyMessage(int count);

  // The tab of a page entry, by its pageType; a badge it has belongs to `owner`.
  static ApplicationVO tabFor(const VwPageVO& page, QObject* owner);

 private:
  platform::ObservableInt* badge() const;

  platform::PageController* pageController_;
  QList<ApplicationVO> tabs_;
};
