#pragma once
// Plain HTTP clients for the PDF loader and the download worker: no proxy, and
// the User-Agent that one cloud-drive provider requires of its downloads. Once a
// request went to that provider, the client keeps its User-Agent for every host.

#include <QNetworkAccessManager>
#include <QString>
#include <QStringList>

class SmartUserAgentClient : public QNetworkAccessManager {
  Q_OBJECT

 public:
  // The provider's host words and User-Agent from the build settings.
  static SmartUserAgentClient* create(QObject* parent = nullptr);
  // The same, as the generic client the PDF loader takes.
  static QNetworkAccessManager* build(QObject* parent = nullptr);

  SmartUserAgentClient(QStringList hostWords, QString userAgent, QObject* parent = nullptr);

  // Empty until a request went to one of the provider's hosts.
  const QString& userAgent() const { return activeUserAgent_; }

 protected:
  QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData) override;

 private:
  QStringList hostWords_;
  QString userAgent_;
  QString activeUserAgent_;
};
