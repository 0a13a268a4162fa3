#pragma once
// "下载记录": the downloaded books with the chapters they keep and the space
// those take; a tap opens a book's chapter records, edit mode deletes books.

#include "data/modle/downlod_book_view_modle.h"

#include <QWidget>

#include <QCoro/QCoroTask>

class QVBoxLayout;
class QPushButton;
class QToolButton;
class CircularProgress;
class QScrollArea;

class DownloadBookView : public QWidget {
  Q_OBJECT

 public:
  explicit DownloadBookView(QWidget* parent = nullptr);

  QCoro::Task<QList<DownlodBookViewModle>> loadData();
  // Loads again (the pull of the list) and shows the answer.
  void reload();

  static QString buildTitle(const DownlodBookViewModle& model);
  static QString buildSubTitle(const DownlodBookViewModle& model);

  const QList<DownlodBookViewModle>& books() const { return books_; }
  void setEditMode(int mode);
  void selectAll(bool all);
  void deleteSelected();

 signals:
  void loaded();

 private:
  void rebuild();

  QList<DownlodBookViewModle> books_;
  int editMode_ = 0;
  bool allSelected_ = false;
  QVBoxLayout* rows_ = nullptr;
  QWidget* strip_ = nullptr;
  QPushButton* selectButton_ = nullptr;
  QToolButton* editButton_ = nullptr;
  CircularProgress* ring_ = nullptr;
  QScrollArea* scroll_ = nullptr;
};
