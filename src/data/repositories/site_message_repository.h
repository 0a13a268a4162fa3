#pragma once
// Site messages and the support chat.

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class SiteMessageRepository {
 public:
  // The new message's id, or none when the answer has none.
  static QCoro::Task<std::optional<qint64>> sendMessage(QString content, QString toUserId);
};
