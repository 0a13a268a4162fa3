#pragma once
// The shell's controller: loading the server's page configuration (trying again
// every second until it loads), the bottom tabs built once from it, the current
// tab, the consent asked on the first launch and the steps that wait for it, the
// message pull for the mine tab's badge, and the files opened with the client. Registered
// lazily by the shell's binding; it lives as long as the shell.

#include "pages/application/application_vo.h"
#include "platform/my_file.h"
#include "platform/observable.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>

class ConfigService;
class MessageService;
class QTimer;
class UserService;

// The server's configuration cannot make the tabs (a page without a name).
class PageConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ApplicationController : public QObject {
  Q_OBJECT

 public:
  // What the shell shows; it moves from loading to one of the others, between the
  // first three while retrying, and stays at loaded once there.
  enum LoadState { loading = 0, offline = 1, failed = 2, loaded = 3 };
  static constexpr qint64 kRetryMs = 1000;
  static constexpr qint64 kUpdateCheckDelayMs = 3000;

  ApplicationController(UserService& userService, ConfigService& configService, MessageService& messageService,
                        QObject* parent = nullptr);
  ~ApplicationController() override;

  platform::ObservableInt& loadState() { return loadState_; }
  bool isRetrying() const;
  // True from the load on a first launch until the user agrees; the shell asks then.
  platform::ObservableBool& consentAsked() { return consentAsked_; }
  // The tab shown, from 0; the pager and the bar bind to it and set it.
  platform::ObservableInt& currentTab() { return currentTab_; }
  const QList<ApplicationVO>& tabs() const { return tabs_; }

  // Starts the loading runs (once): one now, then one every second until one loads.
  void start();
  // One loading run's answer: the state it leads to.
  QCoro::Task<int> load();
  // The user agreed, now or on an earlier launch: starts what waits for consent.
  void agreed();

  // The tabs: the built list once there is one; otherwise builds it from the page
  // configuration, one tab per page in the server's order. A list stored by
  // another call meanwhile stays. Throws what the request throws, and
  // PageConfigError for a page without a name.
  QCoro::Task<QList<ApplicationVO>> loadData();

  // With a local shelf tab, takes the files opened with the client from now on.
  void handleIncomingLinks(const QList<ApplicationVO>& tabs);
  // Imports `files` when the local shelf allows it, then shows the local shelf. A
  // path that is no file is left out, and a tip names it.
  QCoro::Task<> importOpenFiles(QList<MyFile> files, std::optional<ImportPageConfig> config);
  // Shows the first tab of `pageType` (the first tab when none has it), at once,
  // once the tabs are loaded; does nothing before.
  void handleJumpToPage(int pageType);
  // While signed in, puts each unread count of the message pull into the badge.
  // Throws when the pull fails.
  QCoro::Task<> handlePullMessage();
  // Makes `count` the unread count, when a tab shows it.
  void notifyMessage(int count);

  // The tab record of a page entry, by its pageType; the mine tab's badge shows the message
  // service's unread count.
  ApplicationVO tabFor(const VwPageVO& page) const;

 private:
  void run();
  void answered(int state);
  void consentCheck();
  platform::ObservableInt* badge() const;

  UserService& userService_;
  ConfigService& configService_;
  MessageService& messageService_;
  QList<ApplicationVO> tabs_;
  platform::ObservableInt loadState_{loading};
  platform::ObservableBool consentAsked_{false};
  platform::ObservableInt currentTab_{0};
  QTimer* retry_ = nullptr;
  bool started_ = false;
  bool loading_ = false;
  bool consentChecked_ = false;
};
