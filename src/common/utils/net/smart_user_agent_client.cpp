/*
 * Sends requests through Qt's access manager, whose verbs such as get and post all reach
 * createRequest, where the host decides whether the User-Agent is added before the base class
 * takes over.
 */
#include "common/utils/net/smart_user_agent_client.h"

#include "build_settings.h"

#include <QNetworkProxy>
#include <QNetworkRequest>

SmartUserAgentClient* SmartUserAgentClient::create(QObject* parent) {
  QStringList words;
  for (const std::string_view word : build_settings::kCloudDriveHostWords) {
    words << QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size()));
  }
  const std::string_view agent = build_settings::kCloudDriveUserAgent;
  return new SmartUserAgentClient(words, QString::fromUtf8(agent.data(), static_cast<qsizetype>(agent.size())), parent);
}

QNetworkAccessManager* SmartUserAgentClient::build(QObject* parent) { return create(parent); }

SmartUserAgentClient::SmartUserAgentClient(QStringList hostWords, QString userAgent, QObject* parent)
    : QNetworkAccessManager(parent), hostWords_(std::move(hostWords)), userAgent_(std::move(userAgent)) {
  // An explicit NoProxy also keeps an application-wide proxy from applying to this manager.
  setProxy(QNetworkProxy::NoProxy);
}

QNetworkReply* SmartUserAgentClient::createRequest(Operation op, const QNetworkRequest& request,
                                                   QIODevice* outgoingData) {
  const QString host = request.url().host();
  for (const QString& word : hostWords_) {
    // Only the host is searched, not path or query. An empty word is skipped because contains()
    // finds it in every host.
    if (!word.isEmpty() && host.contains(word, Qt::CaseInsensitive)) activeUserAgent_ = userAgent_;
  }
  if (activeUserAgent_.isEmpty()) return QNetworkAccessManager::createRequest(op, request, outgoingData);
  // The request comes in const, so the header goes on a copy and replaces a User-Agent the caller
  // had set.
  QNetworkRequest withAgent(request);
  withAgent.setHeader(QNetworkRequest::UserAgentHeader, activeUserAgent_);
  return QNetworkAccessManager::createRequest(op, withAgent, outgoingData);
}
