#pragma once
// The report button of someone else's comment: a warning icon that asks for a
// reason (at most 50 characters, empty allowed) and sends the report.

#include "common/widgets/icon_tool_button.h"

#include <QCoro/QCoroTask>

class QLineEdit;

class TipOffWidget : public IconToolButton {
  Q_OBJECT

 public:
  static constexpr int kMaxReason = 50;

  TipOffWidget(qint64 commentId, QWidget* parent = nullptr);

  qint64 commentId() const { return commentId_; }
  // The reason may be sent: at most 50 UTF-16 code units.
  static bool acceptable(const QString& reason) { return reason.size() <= kMaxReason; }
  // Opens the dialog; answers true when the report went out.
  QCoro::Task<bool> report();

 private:
  qint64 commentId_;
  QString reason_;  // kept while the row exists
};
