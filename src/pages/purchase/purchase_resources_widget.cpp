/*
 * Builds the sheet that sells a locked chapter and keeps it in step with the account and with
 * running payments. The choice and its prices live in options_; taps and typed chapter numbers
 * change them, and refresh() then redraws the labels, the button and the lower area from them, the
 * user's profile and the purchase service. pay() sends the request for the chosen option and waits
 * for the outcome; a success ends in handOver(), which also runs when the book's shared state
 * shows the chapter as owned. handOver() takes effect once, and neither method relies on the sheet
 * still existing after control has left it.
 */
#include "pages/purchase/purchase_resources_widget.h"

#include "common/extension/sliding_sheet.h"
#include "common/services/book_info_state.h"
#include "common/services/config_service.h"
#include "common/services/purchase_service.h"
#include "common/services/user_service.h"
#include "common/utils/pop/bottom_pop_up_widget.h"
#include "common/utils/tools/detached.h"
#include "common/utils/tools/system_status_utils.h"
#include "common/utils/tools/tips.h"
#include "common/values/button_styles.h"
#include "common/widgets/circular_progress.h"
#include "common/widgets/my_divider.h"
#include "common/widgets/notifying_widget.h"
#include "pages/mine/store_views.h"
#include "pages/payment/recharge_widget.h"
#include "pages/purchase/auto_pay_switch.h"
#include "platform/services.h"
#include "platform/widget_watch.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

PurchaseResourcesWidget::PurchaseResourcesWidget(UserService& userService, PurchaseService& purchaseService,
                                                 ConfigService& configService, const BottomPopEvent& event,
                                                 SlidingSheetController* sheet, std::function<void()> bought,
                                                 QWidget* parent)
    : QWidget(parent),
      userService_(userService),
      purchaseService_(purchaseService),
      options_(event.purchase() ? *event.purchase() : PurchaseResourcesObject{}),
      sheet_(sheet),
      bought_(std::move(bought)) {
  setObjectName(QStringLiteral("PurchaseResourcesWidget"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#PurchaseResourcesWidget { background: white; }"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 12);
  column->setSpacing(0);

  auto* header = plainLabel(QStringLiteral("本章是收费章节，请购买后观看"), 15, this, true);
  header->setFixedHeight(35);
  header->setAlignment(Qt::AlignCenter);
  column->addWidget(header);

  auto* optionRow = new QHBoxLayout;
  radios_ = new QButtonGroup(this);
  for (const GroupEntity& g : options_.groups()) {
    auto* entry = new NotifyingWidget<QWidget>(this);
    // This handler covers the padding round the radio button, so the whole cell selects. A click
    // on the radio itself arrives through idClicked below.
    entry->onPress([this, value = g.value] { select(value); });
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(4, 4, 4, 4);
    auto* radio = new QRadioButton(g.title, entry);
    // The button id is the GroupEntity value, so idClicked can go straight to select(), and
    // select() can find the radio again with button(value).
    radios_->addButton(radio, g.value);
    row->addWidget(radio, 0, Qt::AlignCenter);
    optionRow->addWidget(entry, 1);
  }
  connect(radios_, &QButtonGroup::idClicked, this, &PurchaseResourcesWidget::select);
  column->addLayout(optionRow);
  column->addWidget(MyDivider::VERTICAL_COMMONTS(this));

  auto* payBar = new QHBoxLayout;
  payBar->setContentsMargins(12, 8, 12, 8);
  balance_ = plainLabel(QString(), 14, this);
  recharge_ = new QPushButton(QStringLiteral("充值"), this);
  ButtonStyles::getButtonStyle().applyTo(recharge_);
  connect(recharge_, &QPushButton::clicked, this, [this] { RechargeWidget::goMe(this); });
  payBar->addWidget(balance_);
  payBar->addWidget(recharge_);
  payBar->addStretch();
  auto* prices = new QVBoxLayout;
  price_ = plainLabel(QString(), 14, this);
  vipPrice_ = plainLabel(QString(), 11, this);
  vipPrice_->setStyleSheet(QStringLiteral("color: #FF9800;"));
  prices->addWidget(price_);
  prices->addWidget(vipPrice_);
  payBar->addLayout(prices);
  pay_ = new QPushButton(QStringLiteral("支付"), this);
  connect(pay_, &QPushButton::clicked, this, [this] { detached(pay(), QStringLiteral("chapter purchase")); });
  // While the purchase is out the label gives way to a spinner.
  paySpinner_ = new CircularProgress(pay_);
  paySpinner_->setDiameter(kSpinnerSide, 2);
  paySpinner_->hide();
  // The spinner is in no layout, so it is centred by hand whenever the button changes size: on a
  // button of 80 by 36 it moves to (31, 9).
  platform::WidgetWatch::onResize(pay_, this, [this] {
    paySpinner_->move((pay_->width() - kSpinnerSide) / 2, (pay_->height() - kSpinnerSide) / 2);
  });
  payBar->addWidget(pay_);
  column->addLayout(payBar);
  column->addWidget(MyDivider::VERTICAL_COMMONTS(this));

  // The pages are found by position: 0 is the automatic purchase switch, 1 the range fields, 2 an
  // empty page. refresh() uses these numbers, so the order of the addWidget calls below must match
  // it. The fixed height keeps the sheet from jumping between options.
  area_ = new QStackedWidget(this);
  area_->setFixedHeight(50);
  auto* autoPay = new QWidget(area_);
  auto* autoRow = new QHBoxLayout(autoPay);
  autoRow->addStretch();
  autoRow->addWidget(new AutoPaySwitch(
      configService, QStringLiteral("自动购买"), [this] { select(GroupEntity::single); }, autoPay));
  autoRow->addStretch();
  auto* range = new QWidget(area_);
  auto* rangeRow = new QHBoxLayout(range);
  auto* start = new NotifyingWidget<QLineEdit>(range);
  start->setPlaceholderText(QStringLiteral("开始章"));
  auto* end = new NotifyingWidget<QLineEdit>(range);
  end->setPlaceholderText(QStringLiteral("结束章"));
  start_ = start;
  end_ = end;
  for (NotifyingWidget<QLineEdit>* edit : {start, end}) {
    edit->setFixedWidth(90);
    edit->setAlignment(Qt::AlignCenter);
    // A range typed in is a batch purchase.
    edit->onPress([this] {
      if (options_.selected() != GroupEntity::batch) select(GroupEntity::batch);
    });
    // textChanged also fires for setText, so the number filled in near the end of the constructor
    // is handled just like typed text.
    connect(edit, &QLineEdit::textChanged, this, [this] {
      options_.batchNumChange(start_->text(), end_->text());
      refresh();
    });
  }
  rangeRow->addStretch();
  rangeRow->addWidget(start_);
  rangeRow->addWidget(plainLabel(QStringLiteral("→"), 16, range));
  rangeRow->addWidget(end_);
  rangeRow->addStretch();
  area_->addWidget(autoPay);
  area_->addWidget(range);
  area_->addWidget(new QWidget(area_));
  column->addWidget(area_);

  notEnough_ = plainLabel(QStringLiteral("余额不足请充值"), 14, this);
  notEnough_->setStyleSheet(QStringLiteral("color: red;"));
  notEnough_->setAlignment(Qt::AlignCenter);
  column->addWidget(notEnough_);
  column->addStretch();

  // chapterIndex counts from 0 and the field from 1, so index 4 shows as 5. The change runs
  // batchNumChange() and refresh() at once, and refresh() uses widget pointers that have no
  // default value, so this must stay below the creation of the last widget.
  start_->setText(QString::number(options_.object().chapterIndex + 1));
  connect(&userService_, &UserService::profileChanged, this, &PurchaseResourcesWidget::refresh);
  connect(&purchaseService_, &PurchaseService::inFlightChanged, this, &PurchaseResourcesWidget::refresh);
  // Bought by another way to pay, or found bought after a lost answer: the opener takes over.
  if (options_.object().pb)
    connect(options_.object().pb.get(), &BookInfoState::chapterChanged, this, [this](int index) {
      // Changes to the book's other chapters are ignored. No range is marked here, as the shared
      // state itself brought the news.
      if (index == options_.object().chapterIndex && options_.lockedChapterOwned()) handOver(false);
    });
  // options_ already starts at single, but its radio is not checked until select() does it.
  select(GroupEntity::single);
}

// Taps, the range fields and the automatic purchase switch all change the option through here.
// setChecked() does not emit idClicked, so there is no loop. button() gives null for an option
// that has no radio, such as the whole book while it is unfinished.
void PurchaseResourcesWidget::select(int value) {
  options_.select(value);
  if (QAbstractButton* radio = radios_->button(value)) radio->setChecked(true);
  refresh();
}

// Recomputes the display from the current state and keeps nothing from the last run, so a signal
// may call it at any time after construction.
void PurchaseResourcesWidget::refresh() {
  const UserService& user = userService_;
  const std::optional<qint64> balance = user.profile().balance;
  const bool vip = user.ifVip();
  for (QAbstractButton* radio : radios_->buttons()) {
    QFont font = radio->font();
    font.setBold(radios_->id(radio) == options_.selected());
    radio->setFont(font);
  }
  // An unknown balance leaves the number out instead of showing 0.
  balance_->setText(QStringLiteral("余额:") + (balance ? QString::number(*balance) : QString()));
  price_->setText(QStringLiteral("需支付:") + Tips::toUnit(options_.selectPrice(vip)));
  const GroupEntity* g = options_.selectGroupEntity();
  // A member already sees the member price in price_, so the second line is for others only.
  vipPrice_->setVisible(!vip);
  vipPrice_->setText(QStringLiteral("会员需支付:") + Tips::toUnit(g ? g->vipPrice : std::nullopt));
  const bool paying = isPaying();
  const bool enabled = options_.canPay(balance, vip) && !paying;
  pay_->setEnabled(enabled);
  pay_->setText(paying ? QString() : QStringLiteral("支付"));
  paySpinner_->setVisible(paying);
  (enabled ? ButtonStyles::getButtonStyle() : ButtonStyles::getNoShapeStyle()).applyTo(pay_);
  // Appended, because setStyleSheet() replaces the widget's whole sheet and would drop what it
  // already holds.
  if (!enabled) pay_->setStyleSheet(pay_->styleSheet() + QStringLiteral(" QPushButton { color: #9E9E9E; }"));
  area_->setCurrentIndex(options_.selected() == GroupEntity::single  ? 0
                         : options_.selected() == GroupEntity::batch ? 1
                                                                     : 2);
  notEnough_->setVisible(options_.notEnough(balance, vip));
}

// Asks the service by the request's key instead of keeping a flag here, so a payment started
// elsewhere under the same key also blocks the button.
bool PurchaseResourcesWidget::isPaying() const {
  return purchaseService_.inFlight(PurchaseService::keyOf(options_.paymentRequest()));
}

QCoro::Task<> PurchaseResourcesWidget::pay() {
  // Checked again because pay() is public and can be called without the button, whose enabled
  // state is only as fresh as the last refresh().
  if (isPaying() || !options_.canPay(userService_.profile().balance, userService_.ifVip())) co_return;
  QPointer<PurchaseResourcesWidget> self(this);
  // Built before the wait, so a later change of option does not alter what is being paid for.
  PaymentRequest request = options_.paymentRequest();
  const PurchaseService::Result result = co_await purchaseService_.payment(std::move(request));
  // The sheet may have been destroyed during the wait; from here on no member may be touched
  // without this check.
  if (!self) co_return;
  switch (result.outcome) {
    case PurchaseService::Outcome::bought:
      handOver(true);
      break;
    case PurchaseService::Outcome::refused:
      Tips::tip(QStringLiteral("支付失败了"), result.msg.value_or(QString()));
      break;
    case PurchaseService::Outcome::unknown:
      // The book's state holds the server's locks again: a chapter the lost answer bought opens.
      if (options_.lockedChapterOwned()) handOver(false);
      break;
    case PurchaseService::Outcome::failed:
    case PurchaseService::Outcome::busy:
      break;
  }
  // Checked a second time, since handOver() runs the opener's callback and hides the sheet, and
  // either may destroy this widget.
  if (self) refresh();
}

// Everything needed after bought() is copied to locals first, because the callback may destroy the
// sheet; no member may be read below that call. The flag is set before calling out, so a
// chapterChanged signal raised meanwhile returns at once instead of handing over twice.
void PurchaseResourcesWidget::handOver(bool markRange) {
  if (handedOver_) return;
  handedOver_ = true;
  const std::function<void()> bought = bought_;
  const QPointer<SlidingSheetController> sheet = sheet_;
  PurchaseOptions done = options_;  // shares the book, whose locks outlive the sheet
  if (bought) bought();
  SystemStatusUtils::hide();
  if (sheet) sheet->hide();
  // Runs on the copy, as this widget may be gone by now. markRange is true only when pay() got the
  // outcome bought.
  if (markRange) done.markBought();
}

void PurchaseResourcesWidget::mousePressEvent(QMouseEvent* event) {
  // A tap beside the fields takes the keyboard away from them.
  start_->clearFocus();
  end_->clearFocus();
  QWidget::mousePressEvent(event);
}

QWidget* makePurchaseSheet(const BottomPopEvent& event, SlidingSheetController* sheet, std::function<void()> bought,
                           QWidget* parent) {
  // The run's services are looked up here and passed by reference, so the widget itself does not
  // depend on where they come from.
  return new PurchaseResourcesWidget(UserService::to(), PurchaseService::instance(), ConfigService::to(), event, sheet,
                                     std::move(bought), parent);
}
