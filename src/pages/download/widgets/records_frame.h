#pragma once
// The frame of the record pages: the app bar with the edit toggle, the page's
// paged list, and in edit mode the strip with "全选" / "取消" and "删除".

#include "common/extension/new_pull_refresher_ordinary_controller.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class BackAppBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

class RecordsFrame : public QWidget {
  Q_OBJECT

 public:
  explicit RecordsFrame(const QString& title, QWidget* parent = nullptr);

  int editMode() const { return editMode_; }
  void setEditMode(int mode);

 protected:
  // Puts the page's list between the app bar and the strip.
  void setList(QWidget* list);
  void showAllSelected(bool all);
  BackAppBar* appBar() const { return bar_; }

  // Every row again (the edit mode or the selection changed).
  virtual void rebuild() = 0;
  virtual void selectAll(bool all) = 0;
  virtual void deleteSelected() = 0;
  bool allSelected_ = false;

 private:
  int editMode_ = 0;
  QVBoxLayout* column_ = nullptr;
  QWidget* strip_ = nullptr;
  QPushButton* selectButton_ = nullptr;
  QToolButton* editButton_ = nullptr;
  BackAppBar* bar_ = nullptr;
};

// A record row's selection box in edit mode, and what a toggle of it does.
class QCheckBox;
QCheckBox* recordCheckBox(bool checked, QWidget* row, std::function<void(bool on)> toggled);

// The controller of a record page's list: one page holding every record the page's
// loadData() answers (the local tables answer them at once), then nothing more.
template <typename T, typename View>
NewPullListController<T>* wholeListController(View* view) {
  const QPointer<View> self(view);
  return new NewPullListController<T>(
      [self](int page) -> QCoro::Task<std::optional<QList<T>>> {
        if (page > 1 || !self) co_return QList<T>();
        co_return co_await self->loadData();
      },
      view);
}
