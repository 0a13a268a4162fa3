/*
 * Draws a checkbox beside a line of rich text with two links, and reports changes of the box
 * through a callback. The box has no widget of its own: the layout leaves room for it at the left,
 * and boxRect() places both its painting and its clicks. The border's colour runs through an
 * animation that writes border_ and repaints. The links open pages through the navigator and do
 * not touch the box.
 */
#include "pages/login/agree_protocol.h"

#include "pages/login/login_style.h"

#include "common/routers/app_pages.h"
#include "common/values/domain_config.h"
#include "common/values/i18n/translation.h"
#include "platform/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace {
constexpr int kBox = 18;
}  // namespace

AgreeProtocol::AgreeProtocol(std::function<void(bool)> onChanged, QColor borderColor, QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged)), border_(login_style::kBlue), target_(login_style::kBlue) {
  setObjectName(QStringLiteral("AgreeProtocol"));
  auto* row = new QHBoxLayout(this);
  // Room for the box: it spans x 4 to 22, and the text starts at 18 + 12 = 30.
  row->setContentsMargins(kBox + 12, 4, 0, 4);
  const auto link = [](const QString& href, const QString& text) {
    return QStringLiteral("<a href=\"%1\" style=\"color: #2196F3; text-decoration: underline;\">%2</a>")
        .arg(href, text.toHtmlEscaped());
  };
  text_ = new QLabel(this);
  text_->setTextFormat(Qt::RichText);
  // A longer language wraps inside the card rather than widening it.
  text_->setWordWrap(true);
  Translation::follow(text_, [this, link] {
    QString terms = Translation::tr(QStringLiteral("registerServiceTerms"));
    // Words of a language written with spaces stand apart from the link; Chinese runs on.
    if (!terms.isEmpty() && terms.back().script() == QChar::Script_Latin) terms += QLatin1Char(' ');
    text_->setText(terms.toHtmlEscaped() +
                   link(QStringLiteral("user"), Translation::tr(QStringLiteral("settingUserAgreement"))) +
                   QStringLiteral(" / ") +
                   link(QStringLiteral("privacy"), Translation::tr(QStringLiteral("settingPrivacyAgreement"))));
  });
  QFont font = text_->font();
  font.setPixelSize(kFontSize);
  text_->setFont(font);
  text_->setCursor(Qt::PointingHandCursor);
  // The hrefs are plain keys, turned into the page's address at the click; any key but user opens
  // the privacy page. Without a navigator the click does nothing.
  connect(text_, &QLabel::linkActivated, this, [this](const QString& which) {
    if (auto* navigator = platform::Navigator::of(this)) {
      const QString url = which == QStringLiteral("user") ? DomainConfig::userUrl() : DomainConfig::privacyUrl();
      navigator->pushNamed(AppRoutes::web, {{QStringLiteral("url"), url}});
    }
  });
  row->addWidget(text_, 1);
  animation_ = new QVariantAnimation(this);
  animation_->setDuration(kBorderMs);
  animation_->setEasingCurve(QEasingCurve::InOutBounce);
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    border_ = value.value<QColor>();
    update();
  });
  // Comes last, as it needs animation_. The border starts blue, and passing that same blue here
  // runs no animation.
  setBorderColor(borderColor);
}

void AgreeProtocol::toggle() {
  checked_ = !checked_;
  update();
  if (onChanged_) onChanged_(checked_);
}

// A colour that is already the target is ignored, so repeated calls do not restart the animation.
// A run starts from blue, whatever colour the border has at that moment.
void AgreeProtocol::setBorderColor(const QColor& color) {
  if (color == target_) return;
  target_ = color;
  animation_->stop();
  animation_->setStartValue(QColor(login_style::kBlue));
  animation_->setEndValue(color);
  animation_->start();
}

QRect AgreeProtocol::boxRect() const { return {4, (height() - kBox) / 2, kBox, kBox}; }

void AgreeProtocol::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Drawn 1 pixel inside, so the 2 pixel pen stays within the 18 pixel box; the tick's points
  // below are measured from this inner corner.
  const QRectF box = QRectF(boxRect()).adjusted(1, 1, -1, -1);
  painter.setPen(QPen(border_, 2));
  painter.setBrush(checked_ ? QBrush(login_style::kBlue) : Qt::NoBrush);
  painter.drawRoundedRect(box, 3, 3);
  if (checked_) {
    painter.setPen(QPen(Qt::white, 2));
    painter.drawPolyline(QPolygonF(
        {box.topLeft() + QPointF(3.5, 8), box.topLeft() + QPointF(7, 11.5), box.topLeft() + QPointF(13, 4.5)}));
  }
}

void AgreeProtocol::mousePressEvent(QMouseEvent* event) {
  // Accepts 6 pixels around the box, 30 by 30 in all, which ends before the text at x 30 begins.
  if (boxRect().adjusted(-6, -6, 6, 6).contains(event->position().toPoint())) toggle();
}
