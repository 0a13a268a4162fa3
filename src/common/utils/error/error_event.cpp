/*
 * Turns a request's error details into text and passes error events on to the shared event bus.
 */
#include "common/utils/error/error_event.h"

#include "common/utils/tools/event_bus.h"
#include "data/entities/wire/text_form.h"

QString RequestExtra::toString() const {
  QString text = QStringLiteral("{tipUseErrors: ") + wire::show(tipUseErrors);
  // An unset start time is left out entirely, so the text then holds only tipUseErrors.
  if (requestStartTime) text += QStringLiteral(", requestStartTime: ") + QString::number(*requestStartTime);
  return text + QLatin1Char('}');
}

QString ErrorEvent::toString() const {
  return QStringLiteral("{errorEntity:") + errorEntity.toString() + QStringLiteral(",extra:") + extra.toString() +
         QStringLiteral("},url:") + url;
}

void ErrorPasser::on(const ErrorEvent& event) { BUS().fire(event); }
