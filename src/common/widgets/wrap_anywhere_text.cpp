#include "common/widgets/wrap_anywhere_text.h"

#include <QTextDocument>

#include <cmath>
#include <memory>

namespace {
// A line's worth of width when nothing says otherwise, as a label's hint.
constexpr int kHintWidth = 240;
}  // namespace

WrapAnywhereText::WrapAnywhereText(const QString& text, QWidget* parent) : QTextEdit(parent) {
  setObjectName(QStringLiteral("WrapAnywhereText"));
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse);
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setLineWrapMode(QTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // As a label: no margin of its own, no background over the card it sits on.
  document()->setDocumentMargin(0);
  setViewportMargins(0, 0, 0, 0);
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
  setPlainText(text);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

int WrapAnywhereText::heightForWidth(int width) const {
  const std::unique_ptr<QTextDocument> laidOut(document()->clone());
  laidOut->setTextWidth(std::max(1, width - 2 * frameWidth()));
  return int(std::ceil(laidOut->size().height())) + 2 * frameWidth();
}

QSize WrapAnywhereText::sizeHint() const { return {kHintWidth, heightForWidth(kHintWidth)}; }

QSize WrapAnywhereText::minimumSizeHint() const { return {0, 0}; }
