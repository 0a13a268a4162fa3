#pragma once
// The update check: once a run, shortly after the shell has loaded, the server
// is asked whether a newer version exists; a newer one that the user has not
// skipped is offered in a dialog above every page.

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

struct CheckUpdateResponse;

// What the dialog offers.
struct UpdateOffer {
  QString version;
  QString title;
  QString url;
  bool forced = false;
  friend bool operator==(const UpdateOffer&, const UpdateOffer&) = default;
};

class AppUpdateUtil {
 public:
  static AppUpdateUtil& instance();

  // Asks the server and puts the dialog up when there is something to offer.
  // A failed request ends the check silently.
  QCoro::Task<> run();
  // True while a check is on its way; whoever ends the run early can wait for it.
  bool running() const { return running_; }

  // Versions are compared as texts, character by character, a longer text being
  // greater when the shorter one begins it: "1.10.0" is below "1.9.0".
  static bool isNewer(const QString& offered, const QString& installed);
  // The offer an answer makes to this installation, or none.
  static std::optional<UpdateOffer> offerOf(const CheckUpdateResponse& answer, const QString& installed,
                                            const QString& skipped);

 private:
  AppUpdateUtil() = default;
  bool running_ = false;
};

// What the dialog's "升级" does, by the channel this build is distributed through.
class Update {
 public:
  // The build's channel: "ios", "google play" or "web".
  static QString channel();
  // "ios" and "google play" point to their store in a tip; "web" opens the address in
  // the browser, when it is an http or https address. False (and a log line "Could not
  // launch " + url) when the address could not be opened.
  static bool update(const QString& url, const QString& channel = Update::channel());
};
