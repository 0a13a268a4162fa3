#pragma once
// Addresses of the web: http or https with a host. Only these are fetched, opened in
// the browser or taken as roots; a server's text could otherwise name a local file
// or another program's scheme.

#include <QString>
#include <QUrl>

#include <optional>

bool isWebAddress(const QUrl& url);
// The text parsed strictly, when it is a web address.
std::optional<QUrl> webAddress(const QString& text);
