/*
 * Builds the shared frame and leaves the records to the subclass. Edit mode is 0 or 1:
 * setEditMode() swaps the icon, shows or hides the strip and then calls rebuild(), so the rows are
 * drawn for the new mode. The strip's buttons call the subclass's selectAll() and
 * deleteSelected().
 */
#include "pages/download/widgets/records_frame.h"

#include "common/widgets/back_app_bar.h"
#include "common/widgets/material_icon.h"
#include "pages/download/widgets/white_page.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

RecordsFrame::RecordsFrame(const QString& title, QWidget* parent) : QWidget(parent) {
  column_ = whitePageColumn(this);
  auto* bar = bar_ = new BackAppBar(title, this);
  editButton_ = bar->addIconAction(QStringLiteral("edit"));
  editButton_->setObjectName(QStringLiteral("edit"));
  connect(editButton_, &QToolButton::clicked, this, [this] { setEditMode(editMode_ == 0 ? 1 : 0); });
  column_->addWidget(bar);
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
  column_->addWidget(strip_);
}

// Inserting at the strip's index keeps the strip below the list, which takes the spare height.
void RecordsFrame::setList(QWidget* list) { column_->insertWidget(column_->indexOf(strip_), list, 1); }

void RecordsFrame::setEditMode(int mode) {
  editMode_ = mode;
  MaterialIcon::applyTo(editButton_, mode == 0 ? QStringLiteral("edit") : QStringLiteral("close"), 22);
  strip_->setVisible(mode == 1);
  rebuild();
}

// selectAll() gets the opposite of this flag, so the subclass must report its selection here or
// the next click repeats the same request.
void RecordsFrame::showAllSelected(bool all) {
  allSelected_ = all;
  selectButton_->setText(all ? QStringLiteral("取消") : QStringLiteral("全选"));
}

QCheckBox* recordCheckBox(bool checked, QWidget* row, std::function<void(bool on)> toggled) {
  auto* check = new QCheckBox(row);
  // Set before connecting, so the initial state does not call `toggled`.
  check->setChecked(checked);
  QObject::connect(check, &QCheckBox::toggled, row, std::move(toggled));
  return check;
}
