#pragma once
// The server's page configuration (the bottom tabs and their home channels) and
// the pages of a home subject's books. Both are served through the response
// cache, so a stored answer stands in when the network fails.

#include "data/entities/class_page.h"
#include "data/entities/page_config.h"

#include <QString>

#include <QCoro/QCoroTask>

class HomeRepository {
 public:
  static constexpr qint64 kDefaultPageSize = 20;

  // Sent with the device's id, the "web" channel and this build's version.
  static QCoro::Task<PageConfigResponse> pageConfig();

  // Page `pageNum` of a subject: `callParam` (the text of a JSON object) with
  // "pageNum" and "pageSize" set in it, sent to "portal/" + `callName` as a POST
  // body when `httpMethod` is "post", else as the query. `clientCacheType` 0
  // keeps answers for ten minutes; any other value asks the network first.
  // A `callParam` that is not a JSON object throws std::invalid_argument before
  // anything is sent.
  static QCoro::Task<ClassPageResponse> request(qint64 pageNum, QString callName, QString callParam,
                                                qint64 clientCacheType, QString httpMethod,
                                                qint64 pageSize = kDefaultPageSize);
};
