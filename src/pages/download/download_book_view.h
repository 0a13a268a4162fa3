#pragma once
// "下载记录": the downloaded books with the chapters they keep and the space
// those take; a tap opens a book's chapter records, edit mode deletes books.

#include "data/modle/downlod_book_view_modle.h"

#include "pages/download/widgets/records_frame.h"

#include <QCoro/QCoroTask>

class DownloadBookView : public RecordsFrame {
  Q_OBJECT

 public:
  explicit DownloadBookView(QWidget* parent = nullptr);
  // Pushes the records over `context`'s page.
  static void open(QWidget* context);

  QCoro::Task<QList<DownlodBookViewModle>> loadData();
  // Loads again (the pull of the list) and shows the answer.
  void reload();

  static QString buildTitle(const DownlodBookViewModle& model);
  static QString buildSubTitle(const DownlodBookViewModle& model);

  const QList<DownlodBookViewModle>& books() const { return books_; }
  void selectAll(bool all) override;
  void deleteSelected() override;

 signals:
  void loaded();

 private:
  void rebuild() override;

  QList<DownlodBookViewModle> books_;
};
