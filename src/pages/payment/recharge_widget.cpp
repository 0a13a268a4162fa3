/*
 * Builds the recharge page, loads its offers and runs a payment from it. The constructor makes the
 * widgets, draws them once and starts load, which fills model_ and then has the cards and rows
 * rebuilt. Taps on them change the model or methodsOpen_ and end in redraw, which carries the
 * state over to the existing widgets. load and pay are coroutines that may outlast the page, so
 * each holds a QPointer to it and checks that before touching members after an await.
 */
#include "pages/payment/recharge_widget.h"

#include "common/services/user_service.h"
#include "common/utils/tools/detached.h"
#include "common/widgets/back_app_bar.h"
#include "common/widgets/circular_progress.h"
#include "common/widgets/material_icon.h"
#include "data/repositories/recharge.h"
#include "pages/mine/store_openers.h"
#include "pages/mine/store_views.h"
#include "pages/payment/payment_service.h"
#include "platform/logger.h"
#include "platform/navigator.h"
#include "platform/page_layers.h"
#include "platform/services.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

const QColor kOrange(0xFF, 0x98, 0x00);
const QColor kYellow(0xFF, 0xC1, 0x07);

struct MethodLook {
  QString icon;
  QColor color;
};

// A type that matches none of the three SDK methods gets the orange mail look, so the contact
// method needs no case of its own and a new type still has an icon.
MethodLook lookOf(const QString& type) {
  if (type == PaymentMethod::kAlipay) return {QStringLiteral("account_balance_wallet"), QColor(0x16, 0x77, 0xFF)};
  if (type == PaymentMethod::kWeChat) return {QStringLiteral("chat"), QColor(0x07, 0xC1, 0x60)};
  if (type == PaymentMethod::kPayPal) return {QStringLiteral("payment"), QColor(0x00, 0x30, 0x87)};
  return {QStringLiteral("contact_mail"), kOrange};
}

QLabel* icon(const QString& name, const QColor& color, int side, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(MaterialIcon::icon(name, color, side).pixmap(side, side));
  return label;
}

// One offer of the grid. Its "推荐" badge keeps to the top right corner at any width,
// in a band of its own above the amount, so that it never covers a text.
class ProductCard : public TapBox {
 public:
  // The gap to the card's top and right edges; badgeBand counts it too, so position and reserved
  // height change together.
  static constexpr int kBadgeInset = 4;

  ProductCard(bool recommended, std::function<void()> onTap, QWidget* parent) : TapBox(std::move(onTap), parent) {
    // Every card keeps the band, so that the amounts of a row stand in line.
    badge_ = plainLabel(QStringLiteral("推荐"), 10, this);
    badge_->setObjectName(QStringLiteral("RecommendBadge"));
    badge_->setStyleSheet(QStringLiteral("background: #F44336; color: white; padding: 1px 4px; border-radius: 4px;"));
    // The badge is in no layout, so it must size itself here, before placeBadge and badgeBand read
    // its width and height.
    badge_->adjustSize();
    badge_->setVisible(recommended);
    placeBadge();
  }
  // The height above the card's texts that the badge takes.
  int badgeBand() const { return kBadgeInset + badge_->height() + 2; }

 protected:
  // The badge's place depends on the card's width, which the grid decides, so it is moved again
  // after each resize.
  void resizeEvent(QResizeEvent* event) override {
    TapBox::resizeEvent(event);
    placeBadge();
  }

 private:
  // Measured from the right edge: a card 120 wide with a badge 30 wide puts it at x = 120 - 30 - 4
  // = 86.
  void placeBadge() { badge_->move(width() - badge_->width() - kBadgeInset, kBadgeInset); }
  QLabel* badge_;
};

QLabel* centredLine(const QString& text, int pixelSize, QWidget* parent, bool bold = false) {
  QLabel* label = elidedLabel(text, pixelSize, parent, bold);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

}  // namespace

RechargeWidget::RechargeWidget(UserService& userService, QWidget* parent) : QWidget(parent), userService_(userService) {
  setObjectName(QStringLiteral("RechargeWidget"));
  // A QWidget subclass paints a style sheet background only with this attribute set.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#RechargeWidget { background: #F5F5F5; }"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new BackAppBar(QStringLiteral("充值"), this);
  help_ = new QToolButton(bar);
  help_->setText(QStringLiteral("帮助"));
  help_->setAutoRaise(true);
  help_->setCursor(Qt::PointingHandCursor);
  bar->addAction(help_);
  connect(help_, &QToolButton::clicked, this, [this] { StoreOpeners::openSupportChat(this, userService_); });
  column->addWidget(bar);

  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  // The body follows the viewport's width, so with the horizontal bar off the grid shrinks with
  // the page instead of running out of sight.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("RechargeBody"));
  body->setStyleSheet(QStringLiteral("#RechargeBody { background: #F5F5F5; }"));
  auto* bodyColumn = new QVBoxLayout(body);
  bodyColumn->setContentsMargins(16, 16, 16, 16);
  bodyColumn->setSpacing(16);

  auto* card = new QWidget(body);
  card->setObjectName(QStringLiteral("BalanceCard"));
  card->setAttribute(Qt::WA_StyledBackground);
  card->setStyleSheet(QStringLiteral("#BalanceCard { background: #FF9800; border-radius: 12px; }"));
  card->setFixedHeight(90);
  auto* cardGrid = new QGridLayout(card);
  auto* caption = plainLabel(QStringLiteral("漫币余额"), 13, card);
  caption->setStyleSheet(QStringLiteral("color: white;"));
  cardGrid->addWidget(caption, 0, 0, Qt::AlignLeft | Qt::AlignTop);
  auto* centre = new QHBoxLayout;
  centre->addStretch();
  centre->addWidget(icon(QStringLiteral("monetization_on"), kYellow, 28, card));
  balance_ = plainLabel(QString(), 28, card, true);
  balance_->setStyleSheet(QStringLiteral("color: white;"));
  centre->addWidget(balance_);
  centre->addStretch();
  cardGrid->addLayout(centre, 1, 0);
  bodyColumn->addWidget(card);

  grid_ = new QWidget(body);
  gridLayout_ = new QGridLayout(grid_);
  gridLayout_->setContentsMargins(0, 0, 0, 0);
  gridLayout_->setSpacing(10);
  // Equal stretch gives the three columns the same width, even when the last row is not full.
  for (int c = 0; c < 3; ++c) gridLayout_->setColumnStretch(c, 1);
  bodyColumn->addWidget(grid_);
  empty_ = plainLabel(QString(), 14, body);
  empty_->setObjectName(QStringLiteral("RechargeEmpty"));
  empty_->setWordWrap(true);
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
  empty_->hide();
  bodyColumn->addWidget(empty_);
  bodyColumn->addStretch();
  scroll->setWidget(body);
  column->addWidget(scroll, 1);

  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("RechargePanel"));
  panel->setAttribute(Qt::WA_StyledBackground);
  panel->setStyleSheet(QStringLiteral("#RechargePanel { background: white; }"));
  auto* panelColumn = new QVBoxLayout(panel);
  panelColumn->setContentsMargins(16, 12, 16, 16);
  methodsPanel_ = new QWidget(panel);
  auto* methodsColumn = new QVBoxLayout(methodsPanel_);
  methodsColumn->setContentsMargins(0, 0, 0, 0);
  auto* heading = new QHBoxLayout;
  heading->addWidget(plainLabel(QStringLiteral("支付方式"), 15, methodsPanel_, true));
  heading->addStretch();
  toggle_ = new QToolButton(methodsPanel_);
  toggle_->setAutoRaise(true);
  toggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // Reverses the button's order, so that the arrow stands to the right of the text.
  toggle_->setLayoutDirection(Qt::RightToLeft);
  connect(toggle_, &QToolButton::clicked, this, [this] {
    methodsOpen_ = !methodsOpen_;
    redraw();
  });
  heading->addWidget(toggle_);
  methodsColumn->addLayout(heading);
  auto* rows = new QWidget(methodsPanel_);
  methodsLayout_ = new QVBoxLayout(rows);
  methodsLayout_->setContentsMargins(0, 0, 0, 0);
  methodsColumn->addWidget(rows);
  panelColumn->addWidget(methodsPanel_);
  pay_ = new QPushButton(this);
  pay_->setMinimumHeight(46);
  pay_->setCursor(Qt::PointingHandCursor);
  pay_->setStyleSheet(
      QStringLiteral("QPushButton { background: #FFC107; color: black; font-weight: bold;"
                     " font-size: 16px; border: none; border-radius: 23px; }"));
  // A click handler cannot await, so the coroutine is handed over to run on its own. Repeated
  // clicks are turned away inside pay.
  connect(pay_, &QPushButton::clicked, this, [this] { detached(pay(), QStringLiteral("recharge")); });
  panelColumn->addWidget(pay_);
  column->addWidget(panel);

  overlay_ = new QWidget(this);
  // The busy layer lies over the whole page, its bars included.
  platform::PageLayers::place(overlay_, platform::PageLayer::sheet);
  overlay_->setObjectName(QStringLiteral("RechargeBusy"));
  overlay_->setAttribute(Qt::WA_StyledBackground);
  overlay_->setStyleSheet(QStringLiteral("#RechargeBusy { background: rgba(0,0,0,110); }"));
  auto* overlayLayout = new QGridLayout(overlay_);
  auto* box = new QWidget(overlay_);
  box->setObjectName(QStringLiteral("RechargeBusyBox"));
  box->setAttribute(Qt::WA_StyledBackground);
  box->setStyleSheet(QStringLiteral("#RechargeBusyBox { background: white; border-radius: 12px; }"));
  box->setFixedSize(100, 100);
  auto* boxLayout = new QGridLayout(box);
  boxLayout->addWidget(new CircularProgress(box), 0, 0, Qt::AlignCenter);
  overlayIcon_ = new QLabel(box);
  // Shares the grid cell of the progress ring, so the method's icon sits in the ring's centre. pay
  // sets its picture just before the overlay is shown.
  boxLayout->addWidget(overlayIcon_, 0, 0, Qt::AlignCenter);
  overlayLayout->addWidget(box, 0, 0, Qt::AlignCenter);
  overlay_->hide();

  // redraw touches nearly every member widget, overlay_ included, so it has to come after all of
  // them are made. With the model still empty it hides the methods panel, the pay button and the
  // empty message.
  redraw();
  // A QCoro task starts running at once, so load may execute up to its first suspension within
  // this constructor; nothing it uses may be set up below this line.
  detached(load(), QStringLiteral("recharge page load"));
}

// A null context, or one without a navigator, falls back to the root navigator; when there is none
// either, the call does nothing.
void RechargeWidget::goMe(QWidget* context) {
  platform::Navigator* navigator = context ? platform::Navigator::of(context) : nullptr;
  if (!navigator) navigator = platform::Navigator::root();
  if (!navigator) return;
  navigator->push({QStringLiteral("RechargeWidget"),
                   [](const platform::Route&) { return new RechargeWidget(UserService::to()); }, nullptr});
}

void RechargeWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The overlay is in no layout, so it has to be stretched over the page by hand.
  overlay_->setGeometry(rect());
}

// Asks relative to the page, so the answer is right even while the page itself is not on screen.
bool RechargeWidget::isOverlayShown() const { return overlay_->isVisibleTo(this); }

// Failures of the query, the method filter and apply all land in the one catch. The rebuilding
// below runs either way, with whatever the model holds by then.
QCoro::Task<> RechargeWidget::load() {
  QPointer<RechargeWidget> self(this);
  try {
    const QueryTopUpInfoResponse info = co_await Recharge::queryTopUpInfo();
    QList<PaymentMethod> usable =
        co_await PaymentService::filterAvailableMethods(PaymentMethod::fromChannels(info.channels));
    // The page may have been closed during either await; model_ would be gone with it.
    if (!self) co_return;
    model_.apply(info, std::move(usable));
  } catch (const std::exception& error) {
    logger().error(QStringLiteral("recharge page load failed: ") + QString::fromUtf8(error.what()));
    if (!self) co_return;
    // model_.loaded may still be false after a failure, so this flag is what lets isLoaded report
    // that the loading has ended.
    loadFailed_ = true;
  }
  rebuildOptions();
  rebuildMethods();
  redraw();
}

// Deletes the old cards at once, together with their tap callbacks, so it must not be called from
// a card's own tap. selectOption therefore goes through redraw, which keeps the cards.
void RechargeWidget::rebuildOptions() {
  qDeleteAll(cards_);
  cards_.clear();
  int index = 0;
  for (const RechargeOptionVO& option : model_.options) {
    const QString id = option.id.value_or(QString());
    auto* card = new ProductCard(
        option.recommend == true, [this, id] { selectOption(id); }, grid_);
    card->setObjectName(QStringLiteral("ProductCard"));
    // redraw finds the selected card by comparing this property with the model's selectedId.
    card->setProperty("optionId", id);
    card->setMinimumHeight(96);
    // The cards share the row evenly; their texts are cut rather than widen it.
    card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(card);
    // The top margin is the badge's band, which pushes the texts below the badge.
    layout->setContentsMargins(4, card->badgeBand(), 4, 10);
    layout->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->setSpacing(2);
    top->addStretch();
    top->addWidget(icon(QStringLiteral("monetization_on"), kYellow, 18, card));
    auto* tips = elidedLabel(option.tips.value_or(QString()), 16, card, true);
    top->addWidget(tips, 0);
    top->addStretch();
    layout->addLayout(top);
    auto* amount = centredLine(option.amount.value_or(QString()), 13, card);
    amount->setStyleSheet(QStringLiteral("color: grey;"));
    layout->addWidget(amount);
    // A missing and an empty sale text are treated alike: no line is added. Past this test the
    // optional holds a value, so it can be dereferenced.
    if (!option.saleTips.value_or(QString()).isEmpty()) {
      auto* sale = centredLine(*option.saleTips, 11, card);
      sale->setStyleSheet(QStringLiteral("color: #FF9800;"));
      layout->addWidget(sale);
    }
    // Fills the grid row by row, three to a row: the fifth offer has index 4 and goes to row 4 / 3
    // = 1, column 4 % 3 = 1.
    gridLayout_->addWidget(card, index / 3, index % 3);
    // A child added to a parent that is already visible stays hidden until it is shown.
    card->show();
    cards_ << card;
    ++index;
  }
}

// Makes the rows without their marks and without deciding which are visible; redraw does both, so
// it has to follow. Like the cards, the old rows are deleted at once, so this must not run from a
// row's tap.
void RechargeWidget::rebuildMethods() {
  qDeleteAll(rows_);
  rows_.clear();
  for (const PaymentMethod& method : model_.methods) {
    // The callback keeps its own copy of the method, so it does not depend on the model's list
    // staying unchanged.
    auto* row = new TapBox([this, method] { selectMethod(method); }, methodsLayout_->parentWidget());
    row->setObjectName(QStringLiteral("PaymentTile"));
    row->setProperty("methodType", method.type);
    row->setMinimumHeight(44);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    const MethodLook look = lookOf(method.type);
    layout->addWidget(icon(look.icon, look.color, 24, row));
    layout->addWidget(plainLabel(method.name, 15, row));
    layout->addStretch();
    auto* mark = new QLabel(row);
    mark->setObjectName(QStringLiteral("PaymentMark"));
    layout->addWidget(mark);
    methodsLayout_->addWidget(row);
    rows_ << row;
  }
}

// Also finds rows that are hidden while the list is closed. A type without a row gives null.
QWidget* RechargeWidget::methodRow(const QString& type) const {
  for (QWidget* row : rows_)
    if (row->property("methodType").toString() == type) return row;
  return nullptr;
}

// The id is not checked against the offers: with an unknown one no card is highlighted and the
// button shows no amount.
void RechargeWidget::selectOption(const QString& id) {
  model_.selectedId = id;
  redraw();
}

void RechargeWidget::selectMethod(const PaymentMethod& method) {
  model_.selectedMethod = method;
  // Choosing a method folds the list, which leaves only the chosen row visible.
  methodsOpen_ = false;
  redraw();
}

// Brings the widgets in line with the model, the profile and methodsOpen_. It creates and deletes
// no cards or rows, so it may run from their taps and as often as needed.
void RechargeWidget::redraw() {
  const auto& profile = userService_.profile();
  // A profile without a balance is shown as 0.
  balance_->setText(QStringLiteral(" ") + (profile.balance ? QString::number(*profile.balance) : QStringLiteral("0")));
  for (QWidget* card : cards_) {
    const bool selected = card->property("optionId").toString() == model_.selectedId;
    card->setStyleSheet(selected ? QStringLiteral("#ProductCard { background: white; border: 2px solid #FF9800;"
                                                  " border-radius: 10px; }")
                                 : QStringLiteral("#ProductCard { background: white; border: 1px solid #E0E0E0;"
                                                  " border-radius: 10px; }"));
  }
  const bool hasMethod = model_.selectedMethod.has_value();
  methodsPanel_->setVisible(hasMethod);
  // With a single method there is nothing to change to.
  toggle_->setVisible(model_.methods.size() > 1);
  toggle_->setText(methodsOpen_ ? QStringLiteral("收起") : QStringLiteral("更换"));
  toggle_->setIcon(
      MaterialIcon::icon(methodsOpen_ ? QStringLiteral("keyboard_arrow_up") : QStringLiteral("keyboard_arrow_down"),
                         QColor(0x75, 0x75, 0x75), 18));
  for (QWidget* row : rows_) {
    // hasMethod comes first because selectedMethod may only be dereferenced when it is set.
    const bool selected = hasMethod && row->property("methodType").toString() == model_.selectedMethod->type;
    // Open, the list shows every row; folded, just the selected one.
    row->setVisible(methodsOpen_ || selected);
    if (auto* mark = row->findChild<QLabel*>(QStringLiteral("PaymentMark")))
      mark->setPixmap(
          MaterialIcon::icon(selected ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"),
                             selected ? kYellow : QColor(0xBD, 0xBD, 0xBD), 22)
              .pixmap(22, 22));
  }
  pay_->setText(model_.payText());
  pay_->setVisible(hasMethod);
  // Signed out the service offers nothing: that is no fault of the machine.
  empty_->setText(userService_.isLogin() ? QStringLiteral("当前设备暂无可用的充值方式")
                                         : QStringLiteral("需要登陆后才能操作吆!"));
  // Before the loading has ended the methods are empty too, so loaded keeps the message from
  // appearing too early.
  empty_->setVisible(model_.loaded && model_.methods.isEmpty());
  overlay_->setGeometry(rect());
}

// Runs one payment at a time. No selected method, the contact method or a payment under way ends
// the call at once.
QCoro::Task<> RechargeWidget::pay() {
  if (!model_.canPay(paying_)) co_return;
  QPointer<RechargeWidget> self(this);
  const PaymentMethod method = *model_.selectedMethod;
  // Set before the first await, so that a second click during the payment is refused by canPay.
  paying_ = true;
  // Only methods with ish5 set get the busy layer; for the others paying_ alone blocks a second
  // start.
  if (method.ish5) {
    const MethodLook look = lookOf(method.type);
    overlayIcon_->setPixmap(MaterialIcon::icon(look.icon, look.color, 22).pixmap(22, 22));
    overlay_->setGeometry(rect());
    overlay_->show();
  }
  // This local pointer keeps the service alive until its pay has returned, even when the page is
  // closed meanwhile.
  std::shared_ptr<PaymentService> service = PaymentServiceFactory::getPaymentService(method.aggrPayType, &userService_);
  co_await service->pay(method, model_.selectedId);
  if (!self) co_return;
  // Reaching this reset relies on the service's pay not throwing, as its header promises: an
  // exception would leave paying_ set and every later click refused.
  paying_ = false;
  overlay_->hide();
  // Reads the profile again, so a balance that was refreshed during the payment appears.
  redraw();
}
