/*
 * Holds one process-wide opener for the support chat and one for the download records, and runs it
 * on request with the caller's widget. Registering again replaces the earlier opener, and a
 * request made while none is set is logged and otherwise ignored.
 */
#include "pages/mine/store_openers.h"

#include "build_settings.h"
#include "common/services/user_service.h"
#include "platform/logger.h"

namespace {

// A function-local static is built on first use, so an opener can be registered even while other
// files' statics are still being initialised.
StoreOpeners::SupportChat& supportChat() {
  static StoreOpeners::SupportChat opener;
  return opener;
}

StoreOpeners::Page& downloadRecords() {
  static StoreOpeners::Page opener;
  return opener;
}

}  // namespace

void StoreOpeners::setSupportChat(SupportChat opener) { supportChat() = std::move(opener); }
void StoreOpeners::setDownloadRecords(Page opener) { downloadRecords() = std::move(opener); }

QString StoreOpeners::supportAccountId() {
  return QString::fromUtf8(build_settings::kSupportAccountId.data(),
                           qsizetype(build_settings::kSupportAccountId.size()));
}

void StoreOpeners::openSupportChat(QWidget* context, const UserService& user) {
  if (!supportChat()) {
    logger().info(QStringLiteral("no support chat to open"));
    return;
  }
  const QString userId = user.userId().value_or(QString());
  supportChat()(context, userId, supportAccountId(), QStringLiteral("联系客服"));
}

void StoreOpeners::openDownloadRecords(QWidget* context) {
  if (!downloadRecords()) {
    logger().info(QStringLiteral("no download records to open"));
    return;
  }
  downloadRecords()(context);
}
