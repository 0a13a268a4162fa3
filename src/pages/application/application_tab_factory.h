#pragma once
// Makes the page of each bottom tab from its record, by page type. The shell's page
// builder hands it to the shell, so that the controller knows only the records.

class ApplicationController;
class CollectionService;
class ConfigService;
class PurchaseService;
class QWidget;
class UserService;
struct ApplicationVO;

class ApplicationTabFactory {
 public:
  // The services the tab pages are given.
  ApplicationTabFactory(UserService& userService, PurchaseService& purchaseService, ConfigService& configService,
                        CollectionService& collectionService, ApplicationController& shell)
      : userService_(userService),
        purchaseService_(purchaseService),
        configService_(configService),
        collectionService_(collectionService),
        shell_(shell) {}

  // The tab's page; the bar page takes it.
  QWidget* makePage(const ApplicationVO& tab) const;

 private:
  UserService& userService_;
  PurchaseService& purchaseService_;
  ConfigService& configService_;
  CollectionService& collectionService_;
  ApplicationController& shell_;
};
