#pragma once
// The unread count of the signed-in user's site messages, owned here for the run:
// the mine tab's badge on the bar and on the page bind to it; the message pull and
// the message pages set it. Nobody signed in, nothing is unread.

#include "platform/observable.h"

#include <QObject>

class MessageService : public QObject {
  Q_OBJECT

 public:
  explicit MessageService(QObject* parent = nullptr);
  ~MessageService() override;

  // The registered service, made on first use.
  static MessageService& to();

  platform::ObservableInt& unreadNum() { return unreadNum_; }
  // A count that comes in after a sign-out (a pull still under way) is dropped.
  void setUnreadNum(int count);

 private:
  platform::ObservableInt unreadNum_{0};
};
