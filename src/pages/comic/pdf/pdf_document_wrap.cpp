/*
 * Opens a PDF from a local path or over HTTP and hands it out in a shared wrapper, whose
 * destructor closes the document. Both ways refuse a document without pages before they wrap it,
 * and report failure by throwing PdfOpenError. Page numbers start at 1 here and are shifted to the
 * library's zero-based index.
 */
#include "pages/comic/pdf/pdf_document_wrap.h"

#include "platform/clock.h"
#include "platform/logger.h"
#include "platform/pdf_engine.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPdfDocument>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>

namespace {
constexpr qint64 kFetchTimeoutMs = 60000;
}

PdfDocumentWrap::~PdfDocumentWrap() {
  if (document_) {
    document_->close();
    delete document_.data();
  }
}

std::shared_ptr<PdfDocumentWrap> PdfDocumentWrap::openFile(const QString& path) {
  auto* document = new QPdfDocument();
  const QPdfDocument::Error error = document->load(path);
  if (error != QPdfDocument::Error::None || document->pageCount() <= 0) {
    delete document;
    throw PdfOpenError("Could not open the document " + path.toStdString());
  }
  return std::shared_ptr<PdfDocumentWrap>(new PdfDocumentWrap(document));
}

QCoro::Task<std::shared_ptr<PdfDocumentWrap>> PdfDocumentWrap::openUri(QString url) {
  QNetworkAccessManager* client = platform::PdfEngine::httpClient(nullptr);
  // Keeps the client for the whole coroutine, because a reply is a child of its manager and would
  // be deleted with it.
  std::unique_ptr<QNetworkAccessManager> owner(client);
  QNetworkRequest request{QUrl(url)};
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  QNetworkReply* reply = client->get(request);
  QTimer timeout;
  timeout.setSingleShot(true);
  // An abort finishes the reply with an error, so the co_await below returns and the fetch ends as
  // a failed one.
  QObject::connect(&timeout, &QTimer::timeout, reply, &QNetworkReply::abort);
  timeout.start(platform::Clock::peerTimerMs(kFetchTimeoutMs));
  co_await reply;
  timeout.stop();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  QByteArray bytes;
  // Errors, any status but 200 and an empty body all leave `bytes` empty, which is the one test
  // for failure below.
  if (reply->error() == QNetworkReply::NoError && status == 200) bytes = reply->readAll();
  const QString why = reply->errorString();
  reply->deleteLater();
  if (bytes.isEmpty()) {
    logger().error(QStringLiteral("PDF: could not open ") + url + QStringLiteral(": ") + why);
    throw PdfOpenError("Document not initialised");
  }
  auto* document = new QPdfDocument();
  // The document reads from the buffer after load() returns, so the buffer is its child and lives
  // exactly as long.
  auto* buffer = new QBuffer(document);
  buffer->setData(bytes);
  buffer->open(QIODevice::ReadOnly);
  document->load(buffer);
  // Loading from a device may finish later.
  QPointer<QPdfDocument> watched = document;
  // Each status change gets a new wait of up to 10 seconds. A wait that runs out leaves the loop
  // with the status not Ready, which counts as a failure.
  while (watched && watched->status() == QPdfDocument::Status::Loading) {
    const auto changed = co_await qCoro(document, &QPdfDocument::statusChanged, std::chrono::seconds(10));
    if (!changed) break;
  }
  if (document->status() != QPdfDocument::Status::Ready || document->pageCount() <= 0) {
    logger().error(QStringLiteral("PDF: could not open ") + url);
    delete document;
    throw PdfOpenError("Document not initialised");
  }
  co_return std::shared_ptr<PdfDocumentWrap>(new PdfDocumentWrap(document));
}

int PdfDocumentWrap::pageCount() const { return document_ ? document_->pageCount() : 0; }

QSizeF PdfDocumentWrap::pageSize(int page) const {
  // In a document of 10 pages, page 10 reads index 9, while 0 and 11 give an empty size.
  if (!document_ || page < 1 || page > document_->pageCount()) return {};
  return document_->pagePointSize(page - 1);
}
