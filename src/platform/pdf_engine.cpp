#include "platform/pdf_engine.h"

#include <QNetworkAccessManager>

namespace platform {

namespace {
PdfEngine::HttpClientFactory& installed() {
  static PdfEngine::HttpClientFactory factory;
  return factory;
}
}  // namespace

void PdfEngine::init(HttpClientFactory factory) { installed() = std::move(factory); }

bool PdfEngine::isInitialised() { return static_cast<bool>(installed()); }

QNetworkAccessManager* PdfEngine::httpClient(QObject* parent) {
  if (installed()) return installed()(parent);
  return new QNetworkAccessManager(parent);
}

}  // namespace platform
