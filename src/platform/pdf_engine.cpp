/*
 * Keeps one HTTP client factory for the whole process and renders PDF pages as opaque pictures.
 * Until a non-empty factory is installed, httpClient makes a plain manager.
 */
#include "platform/pdf_engine.h"

#include <QNetworkAccessManager>
#include <QPainter>
#include <QPdfDocument>

namespace platform {

namespace {
PdfEngine::HttpClientFactory& installed() {
  // Built on first use, so it is ready even for a call during static initialisation.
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

QImage PdfEngine::renderOnPaper(QPdfDocument& document, int pageIndex, QSize size) {
  QImage image = document.render(pageIndex, size);
  if (image.isNull()) return image;
  if (image.format() != QImage::Format_ARGB32_Premultiplied) image.convertTo(QImage::Format_ARGB32_Premultiplied);
  {
    // Under the page, in place: no second picture of its size.
    QPainter paper(&image);
    // White goes beneath what is drawn: opaque pixels stay, and half-covered black turns mid grey.
    paper.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    paper.fillRect(image.rect(), Qt::white);
  }
  // Every alpha is now 255, where premultiplied and plain values are equal, so the pixels need no
  // conversion. The painter has to end first, hence the block above.
  image.reinterpretAsFormat(QImage::Format_RGB32);
  return image;
}

}  // namespace platform
