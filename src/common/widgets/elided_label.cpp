#include "common/widgets/elided_label.h"

#include <QPainter>
#include <QStyle>

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  setText(text);
}

QString ElidedLabel::shownText() const {
  // One line: breaks in server text would otherwise run past the box.
  QString line = text();
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return fontMetrics().elidedText(line, Qt::ElideRight,
                                  std::max(0, contentsRect().width() - 2 * std::max(0, indent())));
}

QSize ElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QRect box = contentsRect();
  if (indent() > 0) box.adjust(indent(), 0, -indent(), 0);
  style()->drawItemText(&painter, box, int(alignment()), palette(), isEnabled(), shownText(), foregroundRole());
}
