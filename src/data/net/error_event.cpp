/*
 * Turns a failed request's event into text, nesting the extra's own form, and fires events on the
 * bus.
 */
#include "data/net/error_event.h"

#include "data/entities/wire/text_form.h"
#include "platform/event_bus.h"

QString RequestExtra::toString() const {
  QString text = QStringLiteral("{tipUseErrors: ") + wire::show(tipUseErrors);
  // Tests presence, not value: a time of 0 is still printed, an unset one leaves out the key.
  if (requestStartTime) text += QStringLiteral(", requestStartTime: ") + QString::number(*requestStartTime);
  return text + QLatin1Char('}');
}

QString ErrorEvent::toString() const {
  return QStringLiteral("{errorEntity:") + errorEntity.toString() + QStringLiteral(",extra:") + extra.toString() +
         QStringLiteral("},url:") + url;
}

void ErrorPasser::on(const ErrorEvent& event) { BUS().fire(event); }
