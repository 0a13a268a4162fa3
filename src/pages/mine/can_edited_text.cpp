/*
 * Switches one row between a label with a pen button and a field with a tick button. All four
 * widgets exist from the start, and setEditing shows one pair and hides the other. The tick and
 * the Enter key both end in submit, which closes the edit, refreshes the label and then calls the
 * callback.
 */
#include "pages/mine/can_edited_text.h"

#include "common/widgets/elided_label.h"
#include "common/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

CanEditedText::CanEditedText(const QString& text, std::function<void(QString)> onSubmit, QWidget* parent)
    : QWidget(parent), onSubmit_(std::move(onSubmit)) {
  setObjectName(QStringLiteral("CanEditedText"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  label_ = new QLabel(this);
  label_->setTextFormat(Qt::PlainText);
  label_->setFixedSize(90, 40);
  label_->setStyleSheet(QStringLiteral("color: white; font-size: 14px;"));
  // The label gets a version cut to its own 90 pixels, while the field holds the full text, so an
  // edit starts from the whole of it.
  label_->setText(elidedLine(text, label_->fontMetrics(), 90));
  field_ = new QLineEdit(text, this);
  field_->setFixedSize(90, 40);
  field_->setStyleSheet(
      QStringLiteral("QLineEdit { color: white; font-size: 14px; background: transparent;"
                     " border: none; border-bottom: 1px solid white; }"));
  edit_ = new QToolButton(this);
  MaterialIcon::applyTo(edit_, QStringLiteral("edit"), 20);
  edit_->setFixedSize(35, 35);
  done_ = new QToolButton(this);
  MaterialIcon::applyTo(done_, QStringLiteral("check"), 20);
  done_->setFixedSize(35, 35);
  for (QToolButton* b : {edit_, done_}) {
    // Flat on the header band: hovered or pressed, the white glyph stays on a faint light round.
    b->setStyleSheet(
        QStringLiteral("QToolButton { color: white; background: transparent; border: none; }"
                       " QToolButton:hover { background: rgba(255, 255, 255, 46); border-radius: 17px; }"
                       " QToolButton:pressed { background: rgba(255, 255, 255, 80); border-radius: 17px; }"));
  }
  row->addWidget(label_);
  row->addWidget(field_);
  row->addWidget(edit_);
  row->addWidget(done_);
  row->addStretch();
  connect(edit_, &QToolButton::clicked, this, [this] { setEditing(true); });
  connect(done_, &QToolButton::clicked, this, &CanEditedText::submit);
  connect(field_, &QLineEdit::returnPressed, this, &CanEditedText::submit);
  // Needs all four widgets to exist, and hides the field and the tick for the first showing.
  setEditing(false);
}

void CanEditedText::setEditing(bool editing) {
  editing_ = editing;
  label_->setVisible(!editing);
  edit_->setVisible(!editing);
  field_->setVisible(editing);
  done_->setVisible(editing);
  // Asked for after the field is made visible, so typing can begin without another click.
  if (editing) field_->setFocus();
}

void CanEditedText::submit() {
  // The flag is cleared before the callback runs, so a submit arriving during the callback returns
  // here and the text is handed over once per edit.
  if (!editing_) return;
  setEditing(false);
  const QString text = field_->text();
  label_->setText(elidedLine(text, label_->fontMetrics(), 90));
  // Passes the field's full text, not the cut one on the label. It is not compared with the
  // earlier text, so an unchanged one is submitted too.
  if (onSubmit_) onSubmit_(text);
}
