#pragma once
// Pages of other parts of the client that the account pages open: the support
// chat and the download records. Their owners register them at start-up; until
// then nothing opens.

#include <QString>

#include <functional>

class QWidget;
class UserService;

class StoreOpeners {
 public:
  // The dialogue of `userId` ("" when signed out) with the support account `toUserId`.
  using SupportChat = std::function<void(QWidget* context, QString userId, QString toUserId, QString title)>;
  using Page = std::function<void(QWidget* context)>;

  static void setSupportChat(SupportChat opener);
  static void setDownloadRecords(Page opener);

  // The support chat titled "联系客服" for the user signed in to `user`.
  static void openSupportChat(QWidget* context, const UserService& user);
  static void openDownloadRecords(QWidget* context);
  static QString supportAccountId();
};
