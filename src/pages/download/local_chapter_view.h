#pragma once
// The chapter records of one book, for both engines: each chapter with its
// status, sizes and a bar that follows the engine's progress, a retry for
// failed downloads, deleting chosen chapters, and a tap that opens the chapter.

#include "data/modle/local_chatper.h"

#include "pages/download/widgets/records_frame.h"

#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>

class ProgressStream;

struct LocalChapterViewModde {
  LocalChatper chatper;
  bool selected = false;
};

class LocalChapterView : public RecordsFrame {
  Q_OBJECT

 public:
  using DeleteAction = std::function<void(const QList<LocalChapterViewModde>& chosen)>;

  LocalChapterView(QString bookId, QString title, ProgressStream* stream, DeleteAction deleteAction,
                   QWidget* parent = nullptr);

  // Pushes the records over `from`'s page; `closed` runs when they are closed.
  static void open(QWidget* from, QString bookId, QString title, ProgressStream* stream, DeleteAction deleteAction,
                   std::function<void()> closed = {});

  // Every chapter row of the book, by sort (absent counts 1).
  QCoro::Task<QList<LocalChapterViewModde>> loadData();

  // "第" sort "章" and the sizes: one for a done chapter, done " / " total otherwise.
  static QString buildTitle(const LocalChatper& row);
  static QString statusText(std::optional<qint64> status);
  // The bar's value, 0 to 1.
  static double progressOf(const LocalChatper& row);
  // Retry is offered for network errors and failures of downloaded books only.
  static bool canRetry(const LocalChatper& row);

  const QList<LocalChapterViewModde>& records() const { return records_; }
  void selectAll(bool all) override;
  void deleteSelected() override;

 signals:
  void loaded();

 private:
  void rebuild() override;
  void apply(const LocalChatper& progress);
  void openChapter(const LocalChatper& row);

  QString bookId_;
  DeleteAction deleteAction_;
  QList<LocalChapterViewModde> records_;
  bool loadedOnce_ = false;
};
