#pragma once
// The frame of the record pages: the app bar with the edit toggle, a ring while
// loading, the rows, and in edit mode the strip with "全选" / "取消" and "删除".

#include <QWidget>

class CircularProgress;
class OfflineAppBar;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

class RecordsFrame : public QWidget {
  Q_OBJECT

 public:
  explicit RecordsFrame(const QString& title, QWidget* parent = nullptr);

  int editMode() const { return editMode_; }
  void setEditMode(int mode);

 protected:
  // The rows' layout, emptied by clearRows; the rows' parent is its widget.
  QVBoxLayout* rowsLayout() const { return rows_; }
  QWidget* rowsParent() const;
  void clearRows();
  void showRows();
  void showAllSelected(bool all);
  OfflineAppBar* appBar() const { return bar_; }

  virtual void rebuild() = 0;
  virtual void selectAll(bool all) = 0;
  virtual void deleteSelected() = 0;
  bool allSelected_ = false;

 private:
  int editMode_ = 0;
  QVBoxLayout* rows_ = nullptr;
  QWidget* strip_ = nullptr;
  QPushButton* selectButton_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  CircularProgress* ring_ = nullptr;
  QToolButton* editButton_ = nullptr;
  OfflineAppBar* bar_ = nullptr;
};
