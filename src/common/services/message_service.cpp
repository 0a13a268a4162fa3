/*
 * Holds one observable unread count and ties it to the sign-in state, clearing it on sign-out and
 * refusing new counts while signed out.
 */
#include "common/services/message_service.h"

#include "common/services/user_service.h"
#include "platform/services.h"

MessageService::MessageService(QObject* parent) : QObject(parent) {
  if (UserService* user = platform::Services::tryFind<UserService>()) {
    // The previous account's count goes with it.
    connect(&user->rxIsLogin(), &platform::ObservableBase::changed, this, [this, user] {
      if (!user->isLogin()) unreadNum_.set(0);
    });
  }
}

MessageService::~MessageService() = default;

MessageService& MessageService::to() { return platform::Services::findOrMake<MessageService>(); }

void MessageService::setUnreadNum(int count) {
  const UserService* user = platform::Services::tryFind<UserService>();
  // Only a registered, signed-out user blocks the count; with no UserService at all it is
  // accepted.
  if (user && !user->isLogin()) return;
  unreadNum_.set(count);
}
