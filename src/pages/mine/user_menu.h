#pragma once
// The mine tab's menu card: consumption records, reading history, download
// records, drawing board and settings, as the page configuration allows.

#include <QPointer>
#include <QWidget>

#include <functional>

class ApplicationController;
class ConfigService;
class StoreRow;
class UserService;

class UserMenu : public QWidget {
  Q_OBJECT
 public:
  enum class Entry { orders, history, downloads, drawingBoard, settings };

  // The entries present for these flags, in order.
  static QList<Entry> entries(bool ifPaid, bool showDownload);
  // An entry's title in the current language.
  static QString titleOf(Entry entry);
  // `shell` goes to the settings page; it may be null.
  UserMenu(UserService& userService, ConfigService& configService, ApplicationController* shell, bool ifPaid,
           bool showDownload, QWidget* parent = nullptr);

  QStringList titles() const;
  QWidget* row(const QString& title) const;
  // Pushes the entry's page, as a tap on its row does.
  void open(Entry entry);

  // The pages behind "消费记录" and "阅读历史", made by their own files.
  using PageMaker = std::function<QWidget*()>;
  static void setOrdersPage(PageMaker maker);
  static void setHistoryPage(PageMaker maker);

 private:
  UserService& userService_;
  ConfigService& configService_;
  QPointer<ApplicationController> shell_;
  bool ifPaid_;
  QList<StoreRow*> rows_;
};
