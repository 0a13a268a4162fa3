#pragma once
// The "device" header of the sign-in, update and top-up calls: the description of
// this client (ClientFacts) as compact JSON text, read at the time of the call.

#include "data/net/http_client.h"

#include <QString>

namespace deviceHeader {

inline const QString kName = QStringLiteral("device");

QString text();
// Request options carrying only that header.
HttpOptions options();

}  // namespace deviceHeader
