#pragma once
// The PDF engine of the run. Documents are opened and rendered by QtPdf, which
// needs no start of its own; what start-up sets up is the HTTP client the PDF
// loader fetches documents by address with, since some file hosts answer only
// clients that name themselves in a certain way.

#include <QImage>
#include <QSize>

#include <functional>

class QNetworkAccessManager;
class QObject;
class QPdfDocument;

namespace platform {

class PdfEngine {
 public:
  using HttpClientFactory = std::function<QNetworkAccessManager*(QObject* parent)>;

  // Installs the factory of the clients that fetch documents by address.
  static void init(HttpClientFactory factory);
  static bool isInitialised();
  // A new client from the installed factory, owned by `parent`; a plain one before init.
  static QNetworkAccessManager* httpClient(QObject* parent);

  // Page `pageIndex` (0-based) at `size`, on white paper: the engine leaves what a
  // page does not paint transparent, and most documents of text paint no ground.
  // Opaque; null when the page cannot be rendered. Safe on any thread.
  static QImage renderOnPaper(QPdfDocument& document, int pageIndex, QSize size);
};

}  // namespace platform
