#pragma once
// One open PDF document of a comic chapter. Shared: the chapter's cache item
// and every entry that shows one of its pages hold it, so that the document is
// closed only when the last of them lets go (a refresh, a mode change or the
// closing page may drop the item while a page view still paints).

#include <QPointer>
#include <QSizeF>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <stdexcept>

#include <QPdfDocument>

class PdfOpenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PdfDocumentWrap {
 public:
  // Pages larger than this (in points, 200 inches) are not drawn.
  static constexpr double kMaxPagePoints = 14400;

  ~PdfDocumentWrap();
  PdfDocumentWrap(const PdfDocumentWrap&) = delete;
  PdfDocumentWrap& operator=(const PdfDocumentWrap&) = delete;

  // From a downloaded file. PdfOpenError when it cannot be opened.
  static std::shared_ptr<PdfDocumentWrap> openFile(const QString& path);
  // Fetched through the PDF engine's HTTP client, then opened. PdfOpenError
  // "Document not initialised" when either fails.
  static QCoro::Task<std::shared_ptr<PdfDocumentWrap>> openUri(QString url);

  int pageCount() const;
  // Page `page` (1-based) in points; empty for a page that is not there.
  QSizeF pageSize(int page) const;
  QPdfDocument* document() const { return document_; }

 private:
  explicit PdfDocumentWrap(QPdfDocument* document) : document_(document) {}
  QPointer<QPdfDocument> document_;
};
