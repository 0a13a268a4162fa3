/*
 * Builds a page that holds one label, centred by its layout.
 */
#include "common/widgets/placeholder_page.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(const QString& name, QWidget* parent) : QWidget(parent) {
  setObjectName(name);
  auto* label = new QLabel(name, this);
  label->setObjectName(QStringLiteral("PlaceholderName"));
  // A name with markup in it shows as typed.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignCenter);
  auto* column = new QVBoxLayout(this);
  column->addWidget(label);
}
