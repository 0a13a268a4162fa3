/*
 * Builds a dialog that fills its parent: a dimming child spans the view, and a grid on that child
 * centres a fixed-size card with a heading, the update's text and one or two buttons. The
 * constructor does all the wiring, and the version and address it is given stay in members because
 * the buttons need them only when clicked. Skipping stores the version and then removes the
 * overlay, whereas upgrading only hands the address on.
 */
#include "common/widgets/update_app_pop_widget.h"

#include "common/services/storage_service.h"
#include "common/utils/tools/app_update_util.h"
#include "common/utils/tools/overlay_manager.h"
#include "common/values/button_styles.h"
#include "common/widgets/rounded_card.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kCardSide = 300;
// Black at alpha 0x8A, which is 138 of 255, so a little over half of the window's light is held
// back.
const QColor kBarrier(0, 0, 0, 0x8A);

// Paints the dim over the window; being the view's one child, it takes every
// pointer, so nothing beneath the dialog can be reached.
class Barrier : public QWidget {
 public:
  explicit Barrier(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("UpdateBarrier")); }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kBarrier); }
};

}  // namespace

UpdateAppPopWidget::UpdateAppPopWidget(const QString& title, const QString& version, const QString& url, bool forced,
                                       QWidget* parent)
    : QWidget(parent), version_(version), url_(url) {
  setObjectName(QStringLiteral("UpdateAppPopWidget"));
  auto* fill = new QVBoxLayout(this);
  fill->setContentsMargins(0, 0, 0, 0);
  auto* barrier = new Barrier(this);
  fill->addWidget(barrier);
  auto* centre = new QGridLayout(barrier);
  card_ = new RoundedCard(Qt::white, 10, QStringLiteral("UpdateCard"), barrier);
  card_->setFixedSize(kCardSide, kCardSide);
  centre->addWidget(card_, 0, 0, Qt::AlignCenter);

  auto* column = new QVBoxLayout(card_);
  column->setContentsMargins(20, 24, 20, 20);
  column->setSpacing(16);
  auto* heading = new QLabel(QStringLiteral("发现新版本"), card_);
  heading->setObjectName(QStringLiteral("UpdateHeading"));
  heading->setAlignment(Qt::AlignHCenter);
  heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: #222222;"));
  column->addWidget(heading);
  auto* description = new QLabel(title, card_);
  description->setObjectName(QStringLiteral("UpdateTitle"));
  description->setTextFormat(Qt::PlainText);
  description->setWordWrap(true);
  description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  description->setStyleSheet(QStringLiteral("font-size: 14px; color: #555555;"));
  // The only stretch in the column: the text takes whatever height the fixed card has left, which
  // keeps the buttons at the bottom.
  column->addWidget(description, 1);

  auto* actions = new QHBoxLayout;
  actions->setSpacing(16);
  // A forced update never creates this button, so skip_ keeps its null default and the upgrade
  // button fills the row alone.
  if (!forced) {
    auto* skip = new QPushButton(QStringLiteral("跳过"), card_);
    ButtonStyles::getDisabledStyle(ButtonStyle::kDefaultPadding).applyTo(skip);
    connect(skip, &QPushButton::clicked, this, [this] { skipVersion(); });
    actions->addWidget(skip);
    skip_ = skip;
  }
  auto* upgrade = new QPushButton(QStringLiteral("升级"), card_);
  ButtonStyles::getButtonStyle().applyTo(upgrade);
  connect(upgrade, &QPushButton::clicked, this, [this] { Update::update(url_); });
  actions->addWidget(upgrade);
  upgrade_ = upgrade;
  column->addLayout(actions);
}

void UpdateAppPopWidget::skipVersion() {
  // The order matters: version_ belongs to this view, so it must be read before the overlay goes,
  // and no member may be touched after that.
  StorageService::to().setString(StorageKeys::kUpgradeSkipVersion, version_);  // not awaited
  OverlayManager::removeOverlay(OverlayKey::clean);                            // deletes this view
}
