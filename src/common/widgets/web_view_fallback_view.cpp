/*
 * Stacks an icon, a message and an optional button in a column that stretches centre vertically.
 * The constructor decides from the address whether there is a button at all. Whether that address
 * may go to a browser is decided only at the click, when it is turned into a URL and passed to the
 * platform's opener.
 */
#include "common/widgets/web_view_fallback_view.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "common/values/app_theme.h"
#include "common/values/web_address.h"
#include "common/widgets/material_icon.h"
#include "platform/url_opener.h"

WebViewFallbackView::WebViewFallbackView(QString address, QString message, QWidget* parent)
    : QWidget(parent), address_(std::move(address)) {
  // Centred in height by stretches; the column itself keeps the view's width.
  auto* column = new QVBoxLayout(this);
  column->addStretch(1);

  auto* icon = new QLabel(QStringLiteral("public_off"), this);
  icon->setFont(MaterialIcon::font(kIconSize));
  icon->setStyleSheet(QStringLiteral("color: grey;"));
  icon->setAlignment(Qt::AlignCenter);
  column->addWidget(icon, 0, Qt::AlignHCenter);

  // Across the view's width, wrapped only where the width runs out.
  auto* text = new QLabel(message, this);
  text->setObjectName(QStringLiteral("FallbackMessage"));
  text->setTextFormat(Qt::PlainText);
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  text->setContentsMargins(kTextInset, 0, kTextInset, 0);
  column->addWidget(text);

  // Tests the member, as the parameter has been moved from. Any text that is not empty gets a
  // button, even one that browsableUrl() will turn down later.
  if (!address_.isEmpty()) {
    // A filled button in the scheme's primary colour.
    openButton_ = new QPushButton(MaterialIcon::icon(QStringLiteral("open_in_new"), Qt::white, 18),
                                  QStringLiteral("在浏览器中打开"), this);
    openButton_->setCursor(Qt::PointingHandCursor);
    openButton_->setMinimumHeight(kButtonHeight);
    // The radius is half the minimum height, 40 / 2 = 20, which rounds the ends fully at that
    // height.
    openButton_->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: %2px;"
                       " padding: 0 24px; }\nQPushButton:pressed { background: %3; }")
            .arg(cssColor(AppTheme::light().schemePrimary))
            .arg(kButtonHeight / 2)
            .arg(cssColor(AppTheme::light().schemePrimary.darker(110))));
    connect(openButton_, &QPushButton::clicked, this, &WebViewFallbackView::openInBrowser);
    column->addWidget(openButton_, 0, Qt::AlignHCenter);
  }
  column->addStretch(1);
}

std::optional<QUrl> WebViewFallbackView::browsableUrl(const QString& address) { return webAddress(address); }

// When browsableUrl() gives none, the click does nothing and opened() is not emitted.
void WebViewFallbackView::openInBrowser() {
  if (const auto url = browsableUrl(address_)) {
    platform::UrlOpener::instance().open(*url);
    emit opened();
  }
}
