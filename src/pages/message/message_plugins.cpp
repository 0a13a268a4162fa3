#include "pages/message/message_plugins.h"

#include "common/routers/app_pages.h"
#include "pages/message/dialogue_chat_page.h"
#include "pages/message/message_page.h"
#include "pages/message/utils/message_event_type.h"
#include "pages/mine/store_openers.h"

void MessagePlugins::install() {
  AppPages::setPageBuilder(AppRoutes::message, [](const platform::Route&) -> QWidget* { return new MessagePage; });
  StoreOpeners::setSupportChat([](QWidget* context, QString userId, QString toUserId, QString title) {
    const QString subject = userId.isEmpty() ? QString() : dialogueSubject(userId, toUserId);
    DialogueChatPage::open(context, subject, toUserId, title, QString());
  });
}
