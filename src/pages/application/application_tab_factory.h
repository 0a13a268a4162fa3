#pragma once
// Makes the page of each bottom tab from its record, by page type. The shell's page
// builder hands it to the shell, so that the controller knows only the records.

class PurchaseService;
class QWidget;
class UserService;
struct ApplicationVO;

class ApplicationTabFactory {
 public:
  // The services the tab pages are given.
  ApplicationTabFactory(UserService& userService, PurchaseService& purchaseService)
      : userService_(userService), purchaseService_(purchaseService) {}

  // The tab's page; the bar page takes it.
  QWidget* makePage(const ApplicationVO& tab) const;

 private:
  UserService& userService_;
  PurchaseService& purchaseService_;
};
