#include "pages/download/widgets/records_frame.h"

#include "common/widgets/circular_progress.h"
#include "common/widgets/material_icon.h"
#include "pages/download/widgets/offline_app_bar.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

RecordsFrame::RecordsFrame(const QString& title, QWidget* parent) : QWidget(parent) {
  auto* column = whitePageColumn(this);
  auto* bar = bar_ = new OfflineAppBar(title, true, this);
  editButton_ = bar->addAction(QStringLiteral("edit"));
  editButton_->setObjectName(QStringLiteral("edit"));
  connect(editButton_, &QToolButton::clicked, this, [this] { setEditMode(editMode_ == 0 ? 1 : 0); });
  column->addWidget(bar);
  ring_ = new CircularProgress(this);
  column->addWidget(ring_, 1, Qt::AlignCenter);
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  auto* content = new QWidget(scroll_);
  rows_ = new QVBoxLayout(content);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(0);
  scroll_->setWidget(content);
  scroll_->hide();
  column->addWidget(scroll_, 1);
  strip_ = new QWidget(this);
  auto* stripRow = new QHBoxLayout(strip_);
  selectButton_ = new QPushButton(QStringLiteral("全选"), strip_);
  auto* remove = new QPushButton(QStringLiteral("删除"), strip_);
  connect(selectButton_, &QPushButton::clicked, this, [this] { selectAll(!allSelected_); });
  connect(remove, &QPushButton::clicked, this, [this] { deleteSelected(); });
  stripRow->addWidget(selectButton_);
  stripRow->addStretch();
  stripRow->addWidget(remove);
  strip_->hide();
  column->addWidget(strip_);
}

QWidget* RecordsFrame::rowsParent() const { return rows_->parentWidget(); }

void RecordsFrame::setEditMode(int mode) {
  editMode_ = mode;
  MaterialIcon::applyTo(editButton_, mode == 0 ? QStringLiteral("edit") : QStringLiteral("close"), 22);
  strip_->setVisible(mode == 1);
  rebuild();
}

void RecordsFrame::clearRows() {
  while (QLayoutItem* item = rows_->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  showAllSelected(allSelected_);
}

void RecordsFrame::showRows() {
  ring_->hide();
  scroll_->show();
}

void RecordsFrame::showAllSelected(bool all) {
  allSelected_ = all;
  selectButton_->setText(all ? QStringLiteral("取消") : QStringLiteral("全选"));
}
