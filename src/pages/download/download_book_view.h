#pragma once
// "下载记录": the downloaded books with the chapters they keep and the space
// those take, in the shared paged list (pulled down to load again); a tap opens
// a book's chapter records, edit mode deletes books.

#include "data/modle/downlod_book_view_modle.h"

#include "pages/download/widgets/records_frame.h"

#include <QCoro/QCoroTask>

template <typename T>
class NewPullListController;
class NewPullOrdinaryRefreshWidget;

class DownloadBookView : public RecordsFrame {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 150;

  explicit DownloadBookView(QWidget* parent = nullptr);
  ~DownloadBookView() override;
  // Pushes the records over `context`'s page.
  static void open(QWidget* context);

  QCoro::Task<QList<DownlodBookViewModle>> loadData();

  static QString buildTitle(const DownlodBookViewModle& model);
  static QString buildSubTitle(const DownlodBookViewModle& model);

  const QList<DownlodBookViewModle>& books() const;
  NewPullListController<DownlodBookViewModle>* controller() const { return controller_; }
  NewPullOrdinaryRefreshWidget* list() const { return list_; }
  void selectAll(bool all) override;
  void deleteSelected() override;

 signals:
  // A load has put its books in the list.
  void loaded();

 private:
  void rebuild() override;
  QWidget* row(const DownlodBookViewModle& model, QWidget* parent);
  void openBook(const DownlodBookViewModle& model);

  NewPullListController<DownlodBookViewModle>* controller_;
  NewPullOrdinaryRefreshWidget* list_;
};
