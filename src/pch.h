#pragma once
// Precompiled for every target: the headers that most files include. Kept to
// classes in wide use; whole-module headers would make every compile slower.
#include <QByteArray>
#include <QDateTime>
#include <QDebug>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <QWidget>

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
