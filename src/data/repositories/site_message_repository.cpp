#include "data/repositories/site_message_repository.h"

#include "common/utils/net/http_util.h"
#include "data/entities/wire/json_writer.h"
#include "data/repositories/answer.h"

namespace {
const QString kSendMessage = QStringLiteral("portal/sendMessage");
}  // namespace

QCoro::Task<std::optional<qint64>> SiteMessageRepository::sendMessage(QString content, QString toUserId) {
  const ResponseInfo info = co_await HttpUtil::instance().post(
      kSendMessage, wire::Writer().text("toUserId", toUserId).text("content", content).take());
  co_return answer::integer(info, kSendMessage);
}
