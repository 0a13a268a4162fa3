#pragma once
// A chapter's files: from disk when the chapter is downloaded or imported, from
// the service otherwise; and the local sums the download and import engines use.

#include "data/entities/obtaining_resources.h"
#include "data/modle/downlod_book_view_modle.h"
#include "data/repositories/answer.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>
#include <string>

// A chapter's text file that cannot be had from its address.
class ChapterTextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using ChapterFiles = TypedResponseInfo<QList<ObtainingResourcesResponse>>;

class ChapterRepository {
 public:
  // A chapter on disk answers code 200, "success" and its files as paths (marked
  // local); FileError when an id or file name is no plain path segment. Any other
  // chapter is asked of the service.
  static QCoro::Task<ChapterFiles> loadRepository(QString bookId, QString chapterId);
  // The UTF-8 text at a text file's address from the service: only over http or https,
  // through the API client. A text answer is the text; a JSON answer is an envelope
  // whose "data" is the text. Any other address, an envelope whose code is not 200,
  // and data that is no text (an empty body has none) throw ChapterTextError.
  static QCoro::Task<std::string> fetchText(QString url);
  // Always from the service, with the automatic-purchase setting and the screen.
  static QCoro::Task<ChapterFiles> obtainingResources(QString bookId, QString chapterId);
  // Number and size of the book's chapters that are running, stopped by the network or done.
  static QCoro::Task<std::optional<DownlodBookViewModle>> sumDownloadCountAndSize(QString bookId);
  // The highest sort of the book's chapters; none for a book without chapters.
  static QCoro::Task<std::optional<qint64>> findSortChapter(QString bookId);
};
