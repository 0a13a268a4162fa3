#pragma once
// A book's details: from the service through the response cache, or from the
// local tables for downloaded and imported books. Chapters that are on disk are
// marked in the service's chapter lists.

#include "data/entities/book_detail.h"
#include "data/repositories/answer.h"

#include <QSet>
#include <QString>

#include <QCoro/QCoroAsyncGenerator>
#include <QCoro/QCoroTask>

using BookDetail = TypedResponseInfo<BookDetailResponse>;

class BookRepository {
 public:
  // The envelope with its code for the caller; the stored answer when offline or failing.
  static QCoro::Task<BookDetail> remoteBookDetailFuture(QString bookId);
  // The stored detail at once, then a fresh one when it is stale or missing; an answer
  // without the book's id throws AnswerError.
  static QCoro::AsyncGenerator<BookDetailResponse> bookDetailStream(QString bookId);
  // From the local tables: code 500 and nothing else for a book that is not there.
  static QCoro::Task<BookDetail> localBookDetailFuture(QString bookId);
  // The ids of the book's chapters that are on disk.
  static QCoro::Task<QSet<QString>> findDownloadChapterId(QString bookId);
  // The chapter list with each chapter's size.
  static QCoro::Task<BookDetailResponse> findChapterListCarrySize(QString bookId);
};
