/*
 * Hooks the message pages into the app: a builder for the message route, and an opener for the
 * support chat. Both callbacks look up their services when they run, not during install.
 */
#include "pages/message/message_plugins.h"

#include "common/routers/app_pages.h"
#include "common/services/comment_service.h"
#include "common/services/details_service.h"
#include "common/services/message_service.h"
#include "common/services/user_service.h"
#include "pages/application/application_controller.h"
#include "pages/message/dialogue_chat_page.h"
#include "pages/message/message_page.h"
#include "pages/message/utils/message_event_type.h"
#include "pages/message/widget/message_info_widget.h"
#include "pages/mine/store_openers.h"
#include "platform/services.h"

void MessagePlugins::install() {
  AppPages::setPageBuilder(AppRoutes::message, [](const platform::Route&) -> QWidget* {
    // The shell is optional: when none is found, the page shows the stored list without a pull.
    return new MessagePage(
        UserService::to(), MessageService::to(), platform::Services::tryFind<ApplicationController>(),
        [](std::vector<LocalMessageBody> bodies, const QString& title) {
          return new MessageInfoWidget(DetailsService::to(), CommentService::to(), std::move(bodies), title);
        });
  });
  StoreOpeners::setSupportChat([](QWidget* context, QString userId, QString toUserId, QString title) {
    // A dialogue key needs both users, so without a user id the subject stays empty. The chat gets
    // no picture address for the peer.
    const QString subject = userId.isEmpty() ? QString() : dialogueSubject(userId, toUserId);
    DialogueChatPage::open(context, subject, toUserId, title, QString());
  });
}
