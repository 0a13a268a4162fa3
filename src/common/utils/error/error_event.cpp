#include "common/utils/error/error_event.h"

#include "common/utils/tools/event_bus.h"

#include <QStringList>

QString RequestExtra::toString() const {
  QStringList kinds;
  for (const ErrorEntity& kind : tipUseErrors) kinds << kind.toString();
  QString text = QStringLiteral("{tipUseErrors: [") + kinds.join(QStringLiteral(", ")) + QLatin1Char(']');
  if (requestStartTime) text += QStringLiteral(", requestStartTime: ") + QString::number(*requestStartTime);
  return text + QLatin1Char('}');
}

QString ErrorEvent::toString() const {
  return QStringLiteral("{errorEntity:") + errorEntity.toString() + QStringLiteral(",extra:") + extra.toString() +
         QStringLiteral("},url:") + url;
}

void ErrorPasser::on(const ErrorEvent& event) { BUS().fire(event); }
