#include "common/widgets/web_view_fallback_view.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "common/values/web_address.h"
#include "common/widgets/material_icon.h"
#include "platform/url_opener.h"

WebViewFallbackView::WebViewFallbackView(QString address, QString message, QWidget* parent)
    : QWidget(parent), address_(std::move(address)) {
  auto* column = new QVBoxLayout(this);
  column->setAlignment(Qt::AlignCenter);

  auto* icon = new QLabel(QStringLiteral("public_off"), this);
  icon->setFont(MaterialIcon::font(kIconSize));
  icon->setStyleSheet(QStringLiteral("color: grey;"));
  icon->setAlignment(Qt::AlignCenter);
  column->addWidget(icon, 0, Qt::AlignHCenter);

  auto* text = new QLabel(message, this);
  text->setTextFormat(Qt::PlainText);
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  column->addWidget(text, 0, Qt::AlignHCenter);

  if (!address_.isEmpty()) {
    openButton_ = new QPushButton(MaterialIcon::icon(QStringLiteral("open_in_new"), palette().buttonText().color(), 18),
                                  QStringLiteral("在浏览器中打开"), this);
    openButton_->setCursor(Qt::PointingHandCursor);
    connect(openButton_, &QPushButton::clicked, this, &WebViewFallbackView::openInBrowser);
    column->addWidget(openButton_, 0, Qt::AlignHCenter);
  }
}

std::optional<QUrl> WebViewFallbackView::browsableUrl(const QString& address) { return webAddress(address); }

void WebViewFallbackView::openInBrowser() {
  if (const auto url = browsableUrl(address_)) platform::UrlOpener::instance().open(*url);
}
