/*
 * Lays out a back button above the route's name, which takes the rest of the height, so that a
 * route without a page of its own can still be left.
 */
#include "common/routers/route_placeholder_page.h"

#include "platform/navigator.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

RoutePlaceholderPage::RoutePlaceholderPage(const platform::Route& route, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("RoutePlaceholderPage"));
  auto* column = new QVBoxLayout(this);
  auto* back = new QPushButton(QStringLiteral("返回"), this);
  back->setObjectName(QStringLiteral("RoutePlaceholderBack"));
  back->setFlat(true);
  // The navigator is looked up at the click, not during construction, when the page may not be
  // inside one yet.
  connect(back, &QPushButton::clicked, this, [this] {
    if (platform::Navigator* navigator = platform::Navigator::of(this)) navigator->maybePop();
  });
  auto* name = new QLabel(route.name(), this);
  name->setObjectName(QStringLiteral("RoutePlaceholderName"));
  name->setTextFormat(Qt::PlainText);
  name->setAlignment(Qt::AlignCenter);
  column->addWidget(back, 0, Qt::AlignLeft);
  column->addWidget(name, 1);
}
