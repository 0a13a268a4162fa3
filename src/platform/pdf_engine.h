#pragma once
// The PDF engine of the run. Documents are opened and rendered by QtPdf, which
// needs no start of its own; what start-up sets up is the HTTP client the PDF
// loader fetches documents by address with, since some file hosts answer only
// clients that name themselves in a certain way.

#include <functional>

class QNetworkAccessManager;
class QObject;

namespace platform {

class PdfEngine {
 public:
  using HttpClientFactory = std::function<QNetworkAccessManager*(QObject* parent)>;

  // Installs the factory of the clients that fetch documents by address.
  static void init(HttpClientFactory factory);
  static bool isInitialised();
  // A new client from the installed factory, owned by `parent`; a plain one before init.
  static QNetworkAccessManager* httpClient(QObject* parent);
};

}  // namespace platform
