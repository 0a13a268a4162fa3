/*
 * Builds the retry button from its text and a white icon; its look comes from a static function
 * that other page buttons can be passed to.
 */
#include "common/widgets/retry_button.h"

#include "common/widgets/material_icon.h"

RetryButton::RetryButton(QWidget* parent) : QPushButton(parent) {
  setText(QStringLiteral("点击重试"));
  setIcon(MaterialIcon::icon(QStringLiteral("refresh"), Qt::white, 18));
  styleAsPageControl(this);
}

void RetryButton::styleAsPageControl(QPushButton* button) {
  button->setStyleSheet(
      QStringLiteral("QPushButton{background:#2196F3;color:white;border:none;border-radius:4px;"
                     "padding:6px 14px;font-size:14px;}"));
}
