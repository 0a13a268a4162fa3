#pragma once
// A plain text shown whole in the width it is given, as a label shows it, but
// broken anywhere when a word is longer than a line (a file's path, whose last
// part a label would cut off), and selectable by mouse so it can be copied as it is.

#include <QTextEdit>

class WrapAnywhereText : public QTextEdit {
  Q_OBJECT

 public:
  explicit WrapAnywhereText(const QString& text, QWidget* parent = nullptr);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
};
