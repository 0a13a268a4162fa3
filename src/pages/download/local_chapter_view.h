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
template <typename T>
class NewPullListController;
class NewPullOrdinaryRefreshWidget;

struct LocalChapterViewModde {
  LocalChatper chatper;
  bool selected = false;
};

class LocalChapterView : public RecordsFrame {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 90;
  using DeleteAction = std::function<void(const QList<LocalChapterViewModde>& chosen)>;

  LocalChapterView(QString bookId, QString title, ProgressStream* stream, DeleteAction deleteAction,
                   QWidget* parent = nullptr);
  ~LocalChapterView() override;

  // Pushes the records over `from`'s page; `closed` runs when they are closed.
  static void open(QWidget* from, QString bookId, QString title, ProgressStream* stream, DeleteAction deleteAction,
                   std::function<void()> closed = {});

  // Every chapter row of the book, by sort (absent counts 1).
  QCoro::Task<QList<LocalChapterViewModde>> loadData();

  // The name of the row ("第" sort "章"; an imported chapter's file name) and the
  // sizes: one for a done chapter, done " / " total otherwise.
  static QString buildTitle(const LocalChatper& row);
  static QString rowName(const LocalChatper& row);
  static QString sizesOf(const LocalChatper& row);
  // Why a failed chapter failed; "" for any other.
  static QString failureOf(const LocalChatper& row);
  static QString statusText(std::optional<DownloadStatus> status);
  // The bar's value, 0 to 1.
  static double progressOf(const LocalChatper& row);
  // Retry is offered for network errors and failures of downloaded books only.
  static bool canRetry(const LocalChatper& row);

  const QList<LocalChapterViewModde>& records() const;
  NewPullListController<LocalChapterViewModde>* controller() const { return controller_; }
  NewPullOrdinaryRefreshWidget* list() const { return list_; }
  void selectAll(bool all) override;
  void deleteSelected() override;

 signals:
  // The records are in the list.
  void loaded();

 private:
  void rebuild() override;
  void apply(const LocalChatper& progress);
  void openChapter(const LocalChatper& row);
  QWidget* row(const LocalChapterViewModde& record, QWidget* parent);

  QString bookId_;
  DeleteAction deleteAction_;
  NewPullListController<LocalChapterViewModde>* controller_;
  NewPullOrdinaryRefreshWidget* list_;
};
