/*
 * Paints the offer cards and runs the purchase started from one. A click on a card reads the
 * balance once and opens a modal dialog; a helper object, child of that dialog, turns the confirm
 * button into either a purchase or the way to the recharge page. The purchase waits for its answer
 * in a coroutine, and the dialog may be gone by then, so helper and dialog are checked through
 * QPointers. Cards and helpers hold plain references to the services, which must outlive them.
 */
#include "pages/mine/membership_cards.h"

#include "common/services/purchase_service.h"
#include "common/services/user_service.h"
#include "common/utils/tools/detached.h"
#include "common/utils/tools/tips.h"
#include "common/widgets/my_cupertino_dialog.h"
#include "pages/payment/recharge_widget.h"
#include "platform/overlay_host.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <exception>

namespace {

// Plain text keeps markup characters in an offer's wording as they are, where a QLabel would
// otherwise guess the format.
QLabel* line(const QString& text, int pixelSize, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  label->setFont(font);
  return label;
}

}  // namespace

CarouselCard::CarouselCard(GalleryDemo card, const UserService& userService, PurchaseService& purchaseService,
                           QWidget* parent)
    : QWidget(parent), card_(std::move(card)), userService_(userService), purchaseService_(purchaseService) {
  setObjectName(QStringLiteral("CarouselCard"));
  setFixedSize(kWidth, kHeight);
  setCursor(Qt::PointingHandCursor);
}

void CarouselCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The painted card is smaller than the widget: 296 x 240 less the margins gives 280 x 208. The
  // margins make the gaps between neighbours, as the row itself has no spacing, and leave room for
  // the shadow drawn 2 px lower.
  const QRectF box = QRectF(rect()).adjusted(8, 16, -8, -16);
  QPainterPath shape;
  shape.addRoundedRect(box, 10, 10);
  painter.fillPath(shape.translated(0, 2), QColor(0, 0, 0, 40));
  // White goes under the half-transparent tint, so that neither the shadow nor the page shows
  // through it.
  painter.fillPath(shape, Qt::white);
  QColor tint = card_.tint;
  tint.setAlphaF(0.5);
  painter.fillPath(shape, tint);
  // The picture is centred on the box, whose centre is (148, 120): a side of 150 starts at (73,
  // 45), a side of 100 at (98, 70).
  const int side = card_.recommend ? 150 : 100;
  const QImage picture(card_.recommend ? QStringLiteral(":/assets/images/recommend.png")
                                       : QStringLiteral(":/assets/images/card.png"));
  painter.drawImage(QRectF(box.center().x() - side / 2.0, box.center().y() - side / 2.0, side, side), picture);
  painter.setPen(Qt::black);
  QFont title = font();
  title.setPixelSize(15);
  title.setBold(true);
  painter.setFont(title);
  painter.drawText(box.adjusted(16, 8, -16, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, card_.title);
  QFont small = font();
  small.setPixelSize(12);
  painter.setFont(small);
  const QRectF bottom = box.adjusted(16, 0, -16, -16);
  // Two lines share the bottom edge. Duration and sale tip stand 20 px above price and save tip; a
  // missing tip draws as empty text.
  painter.drawText(bottom.adjusted(0, 0, 0, -20), Qt::AlignLeft | Qt::AlignBottom, card_.duration);
  painter.drawText(bottom.adjusted(0, 0, 0, -20), Qt::AlignRight | Qt::AlignBottom, card_.saleTips.value_or(QString()));
  painter.drawText(bottom, Qt::AlignLeft | Qt::AlignBottom, card_.priceText);
  painter.drawText(bottom, Qt::AlignRight | Qt::AlignBottom, card_.saveTips.value_or(QString()));
}

void CarouselCard::mouseReleaseEvent(QMouseEvent* event) {
  // Qt sends the release to the widget that took the press, even when the pointer has left it, so
  // a release outside the card is dropped here.
  if (rect().contains(event->position().toPoint())) openDialog();
}

MyCupertinoDialog* CarouselCard::openDialog() {
  QWidget* host = window();
  if (!host) return nullptr;
  // The balance is read once, and an open dialog does not follow later changes. An unknown balance
  // counts as 0, so an offer of amount 0 can still be bought; with amount 300, 299 is too little
  // and 300 is enough.
  const std::optional<qint64> balance = userService_.profile().balance;
  const bool notEnough = balance.value_or(0) < card_.amount;
  auto* dialog = new MyCupertinoDialog(card_.title, MembershipDialog::content(card_, notEnough), host);
  // Not stored, because the dialog is its QObject parent and deletes it. It works out the shortage
  // again by the same comparison as above; the two must agree, or the red line and the button
  // would contradict each other.
  new MembershipDialog(card_, balance, purchaseService_, dialog);
  // Modal: a tap beside the card does not close it.
  platform::OverlayHost::of(host)->show(dialog, platform::OverlayHost::Kind::modal);
  return dialog;
}

MembershipDialog::MembershipDialog(GalleryDemo card, std::optional<qint64> balance, PurchaseService& purchaseService,
                                   MyCupertinoDialog* dialog)
    : QObject(dialog),
      purchaseService_(purchaseService),
      card_(std::move(card)),
      notEnough_(balance.value_or(0) < card_.amount),
      dialog_(dialog) {
  setObjectName(QStringLiteral("MembershipDialog"));
  dialog->cancelButton()->setText(QStringLiteral("取消"));
  QAbstractButton* confirm = dialog->confirmButton();
  confirm->setText(notEnough_ ? QStringLiteral("充值") : QStringLiteral("确定"));
  // "确定" stays until the answer; "充值" closes and opens the recharge page.
  QObject::disconnect(confirm, &QAbstractButton::clicked, dialog, nullptr);
  connect(confirm, &QAbstractButton::clicked, this, [this] {
    if (notEnough_) {
      // Closing may delete the dialog and this object with it, so the parent widget is fetched
      // first, and after the click only locals are used.
      QPointer<MyCupertinoDialog> d = dialog_;
      QWidget* context = d ? d->parentWidget() : nullptr;
      if (d) d->cancelButton()->click();
      RechargeWidget::goMe(context);
      return;
    }
    detached(buy(), QStringLiteral("membership purchase"));
  });
  // "确定" rests while a membership purchase is out.
  connect(&purchaseService_, &PurchaseService::inFlightChanged, this, [this](const QString& key, bool inFlight) {
    // The signal carries a key for each purchase, so others are ignored. The recharge button buys
    // nothing and stays enabled.
    if (dialog_ && !notEnough_ && key == PurchaseService::kMembershipKey)
      dialog_->confirmButton()->setEnabled(!inFlight);
  });
}

QWidget* MembershipDialog::content(const GalleryDemo& card, bool notEnough) {
  // Made without a parent; the caller hands it to the dialog.
  auto* box = new QWidget;
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 8, 0, 0);
  auto* privilegeLabel = line(QStringLiteral("vip权益:"), 13, box);
  privilegeLabel->setFixedWidth(70);
  auto* privilege = line(card.option.depictPrivilege.value_or(QStringLiteral("--")), 13, box);
  privilege->setMaximumWidth(170);
  grid->addWidget(privilegeLabel, 0, 0);
  grid->addWidget(privilege, 0, 1);
  auto* payLabel = line(QStringLiteral("需要支付:"), 13, box);
  payLabel->setFixedWidth(70);
  grid->addWidget(payLabel, 1, 0);
  auto* price = new QHBoxLayout;
  price->addWidget(line(card.priceText, 13, box));
  auto* diamond = line(card.option.depictDiamond.value_or(QString()), 10, box);
  diamond->setStyleSheet(QStringLiteral("color: grey;"));
  price->addWidget(diamond);
  price->addStretch();
  grid->addLayout(price, 1, 1);
  if (notEnough) {
    auto* low = line(QStringLiteral("余额不足请充值"), 14, box);
    low->setObjectName(QStringLiteral("NotEnough"));
    low->setStyleSheet(QStringLiteral("color: red;"));
    low->setAlignment(Qt::AlignCenter);
    grid->addWidget(low, 2, 0, 1, 2);
  }
  return box;
}

QCoro::Task<> MembershipDialog::buy() {
  // Guards the members after the wait: if the dialog took this object with it, the coroutine ends
  // without a tip.
  QPointer<MembershipDialog> self(this);
  PaymentRequest request;
  request.type = PaymentType::membership;
  request.itemId = card_.id;
  const PurchaseService::Result result = co_await purchaseService_.payment(std::move(request));
  if (!self) co_return;
  // A refusal shows its message and leaves the dialog open for another try. An outcome that is
  // neither refused nor bought ends silently.
  if (result.outcome == PurchaseService::Outcome::refused) {
    Tips::tip(QStringLiteral("购买失败了"), result.msg.value_or(QString()));
    co_return;
  }
  if (result.outcome != PurchaseService::Outcome::bought) co_return;
  // The click closes the dialog and may delete this object, so no member is used after it.
  if (dialog_) dialog_->cancelButton()->click();
  Tips::tip(QStringLiteral("购买成功了"), QString());
}

DesktopCarousel::DesktopCarousel(const QList<GalleryDemo>& cards, const UserService& userService,
                                 PurchaseService& purchaseService, QWidget* parent)
    : QScrollArea(parent) {
  setObjectName(QStringLiteral("DesktopCarousel"));
  setFixedHeight(CarouselCard::kHeight);
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // the wheel and drags scroll it
  setStyleSheet(QStringLiteral("QScrollArea, #CarouselRow { background: transparent; }"));
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("CarouselRow"));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (const GalleryDemo& card : cards) layout->addWidget(new CarouselCard(card, userService, purchaseService, row));
  // The row is filled before this call, because the scroll area sizes a widget it is given by its
  // size hint: three cards make it 888 px wide. The scroll area then owns the row.
  setWidget(row);
}

// Children come in the order they were added, which is the order of the offers.
QList<CarouselCard*> DesktopCarousel::cards() const { return widget()->findChildren<CarouselCard*>(); }
