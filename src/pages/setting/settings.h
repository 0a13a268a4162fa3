#pragma once
// "设置": automatic purchase (for paid pages), the agreements, the support chat,
// the cache, signing out, deleting the account, the language and the version.

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class ApplicationController;
class ClearCacheWidget;
class QAbstractButton;
class AutoPaySwitch;
class ConfigService;
class StoreRow;
class UserService;

class Settings : public QWidget {
  Q_OBJECT
 public:
  // `shell` reloads the tabs after signing out and shows the shelf on leaving; without one the page only leaves.
  Settings(UserService& userService, ConfigService& configService, ApplicationController* shell, bool ifPaid,
           QWidget* parent = nullptr);

  // The rows in order, by their title.
  QWidget* row(const QString& title) const;
  QStringList rowTitles() const;
  ClearCacheWidget* cacheRow() const { return cache_; }
  AutoPaySwitch* autoPaySwitch() const { return autoPay_; }

  QCoro::Task<> signOut();
  QCoro::Task<> deleteAccount();

 private:
  StoreRow* addRow(const QString& title, std::function<void()> onTap, bool arrow = true, QWidget* trailing = nullptr,
                   const QString& leadingIcon = {});
  // Back to the home tab after the account has gone.
  void leave();

  UserService& userService_;
  QPointer<ApplicationController> shell_;
  class QVBoxLayout* rows_;
  QList<QWidget*> rowList_;
  ClearCacheWidget* cache_;
  AutoPaySwitch* autoPay_ = nullptr;
};
