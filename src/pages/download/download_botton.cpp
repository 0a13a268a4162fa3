#include "pages/download/download_botton.h"

#include "common/services/purchase_service.h"
#include "common/services/user_service.h"
#include "common/utils/tools/detached.h"
#include "common/utils/tools/tips.h"
#include "common/widgets/my_cupertino_dialog.h"
#include "pages/download/download_controller.h"
#include "pages/payment/recharge_widget.h"
#include "platform/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLabel* small(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::RichText);
  QFont font = label->font();
  font.setPixelSize(12);
  label->setFont(font);
  return label;
}
QString escaped(const QString& text) { return text.toHtmlEscaped(); }
}  // namespace

DownloadBotton::DownloadBotton(DownloadController* controller, UserService& users, PurchaseService& purchases,
                               platform::ObservableBool* shake, std::function<void()> selectAll,
                               std::function<void()> cancelAll, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      users_(users),
      purchases_(purchases),
      shake_(shake),
      selectAll_(std::move(selectAll)),
      cancelAll_(std::move(cancelAll)) {
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 6, 12, 6);
  auto* first = new QHBoxLayout;
  selection_ = small(this);
  space_ = small(this);
  first->addWidget(selection_);
  first->addStretch();
  first->addWidget(space_);
  column->addLayout(first);
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setStyleSheet(QStringLiteral("color:#EEEEEE;"));
  column->addWidget(divider);
  auto* second = new QHBoxLayout;
  priceLabel_ = small(this);
  balanceLabel_ = small(this);
  second->addWidget(priceLabel_);
  second->addStretch();
  second->addWidget(balanceLabel_);
  column->addLayout(second);
  auto* actions = new QHBoxLayout;
  left_ = new QPushButton(this);
  right_ = new QPushButton(this);
  left_->setObjectName(QStringLiteral("left"));
  right_->setObjectName(QStringLiteral("right"));
  for (QPushButton* b : {left_, right_}) {
    b->setMinimumSize(100, 36);
    b->setStyleSheet(
        QStringLiteral("QPushButton{background:#5C78FF;color:white;border-radius:18px;font-size:14px;}"
                       "QPushButton:disabled{background:#CCCCCC;}"));
  }
  connect(left_, &QPushButton::clicked, this, [this] {
    if (selectAllOffered_) {
      if (selectAll_) selectAll_();
    } else if (cancelAll_) {
      cancelAll_();
    }
  });
  connect(right_, &QPushButton::clicked, this, [this] { onRight(); });
  actions->addWidget(left_);
  actions->addStretch();
  actions->addWidget(right_);
  column->addLayout(actions);

  signedIn_ = users_.isLogin();
  balance_ = users_.profile().balance.value_or(0);
  connect(&users_, &UserService::profileChanged, this, [this] { onProfile(); });
  connect(&purchases_, &PurchaseService::inFlightChanged, this, [this] { refresh(); });
  updateOffer();
  refresh();
}

void DownloadBotton::onProfile() {
  signedIn_ = users_.isLogin();
  balance_ = users_.profile().balance.value_or(0);
  locked_ = 0;
  price_ = 0;
  kind_ = Kind::none;
  updateOffer();
  refresh();
}

void DownloadBotton::setInputs(bool selectAllOffered, int count, const QString& estimate) {
  estimate_ = estimate;
  selectAllOffered_ = selectAllOffered;
  if (count != count_) {
    count_ = count;
    locked_ = 0;
    price_ = 0;
    kind_ = Kind::none;
  }
  updateOffer();
  refresh();
}

void DownloadBotton::updateOffer() {
  action_ = DownloadBarRules::Action::download;
  if (count_ == 0 || !controller_) return;
  QList<ChapterInfo> chosen;
  for (const auto& entry : controller_->entries())
    if (entry.selected) chosen << entry.chapter;
  const DownloadBarRules::Offer offer =
      DownloadBarRules::offer(chosen, controller_->book(), users_.isLogin(), users_.ifVip(), balance_);
  action_ = offer.action;
  locked_ = offer.locked;
  if (offer.price) {
    kind_ = offer.price->kind;
    price_ = offer.price->coins;
  }
}

QString DownloadBotton::selectionLine() const {
  QString text = QStringLiteral("已选") + QString::number(count_) + QStringLiteral("章");
  if (!estimate_.isEmpty()) text += QStringLiteral("(预估") + estimate_ + QStringLiteral(")");
  return text;
}

QString DownloadBotton::priceLine() const {
  QString text = QStringLiteral("需支付") + QStringLiteral(" ") + QString::number(price_) + QStringLiteral(" ") +
                 QStringLiteral("漫币");
  if (kind_ == Kind::byChapter) text += QStringLiteral(" (") + QString::number(locked_) + QStringLiteral("章需付费) ");
  if (kind_ == Kind::wholeBook) text += QStringLiteral(" (按本付费) ");
  return text;
}

QString DownloadBotton::balanceLine() const {
  if (signedIn_) {
    QString text = QStringLiteral("余额") + QString::number(balance_) + QStringLiteral("漫币");
    if (balance_ < price_)
      text += QStringLiteral("  (余额不足还差") + QString::number(price_ - balance_) + QStringLiteral("漫币)");
    return text;
  }
  return locked_ > 0 ? QStringLiteral("登陆后下载") : QString();
}

void DownloadBotton::refresh() {
  selection_->setText(escaped(selectionLine()));
  space_->setText(escaped(QStringLiteral("空间(剩余可用") + (controller_ ? controller_->freeSpace() : QString()) +
                          QStringLiteral(")")));
  QString priceHtml = escaped(QStringLiteral("需支付")) + QStringLiteral("<b> ") + QString::number(price_) +
                      QStringLiteral(" </b>") + escaped(QStringLiteral("漫币"));
  const QString line = priceLine();
  const qsizetype tail = line.indexOf(QStringLiteral("漫币")) + 2;
  priceHtml += escaped(line.mid(tail));
  priceLabel_->setText(priceHtml);
  if (signedIn_) {
    QString html = escaped(QStringLiteral("余额") + QString::number(balance_) + QStringLiteral("漫币"));
    if (balance_ < price_)
      html +=
          QStringLiteral("<span style='color:red'>") +
          escaped(QStringLiteral("  (余额不足还差") + QString::number(price_ - balance_) + QStringLiteral("漫币)")) +
          QStringLiteral("</span>");
    balanceLabel_->setText(html);
  } else {
    balanceLabel_->setText(locked_ > 0 ? QStringLiteral("<span style='color:red'>登陆后下载</span>") : QString());
  }
  left_->setText(selectAllOffered_ ? QStringLiteral("全选") : QStringLiteral("取消"));
  right_->setText(DownloadBarRules::label(action_));
  // No second purchase of the book while one is out.
  const bool buying =
      controller_ && purchases_.inFlight(PurchaseService::bookKey(controller_->book().bookId.value_or(QString())));
  right_->setEnabled(count_ > 0 && !buying);
}

void DownloadBotton::onRight() {
  if (!controller_ || count_ == 0) return;
  switch (action_) {
    case DownloadBarRules::Action::download: {
      auto downloading = [](QPointer<DownloadBotton> bar) -> QCoro::Task<> {
        co_await bar->controller_->downloadChapter();
        if (!bar) co_return;
        if (bar->cancelAll_) bar->cancelAll_();
        if (bar->shake_) bar->shake_->set(true);
      };
      detached(downloading(QPointer<DownloadBotton>(this)), QStringLiteral("download"));
      return;
    }
    case DownloadBarRules::Action::signIn:
      if (auto* navigator = platform::Navigator::root()) navigator->pushNamed(QStringLiteral("/sign_in"));
      return;
    case DownloadBarRules::Action::recharge:
      RechargeWidget::goMe(this);
      return;
    case DownloadBarRules::Action::buyBook:
    case DownloadBarRules::Action::buyChapters: {
      // By chapter, the chosen locked chapters are named; the whole book needs none.
      QStringList ids;
      if (action_ == DownloadBarRules::Action::buyChapters)
        for (const auto& entry : controller_->entries())
          if (entry.selected && isLocked(entry.chapter.lockIconStatus)) ids << entry.chapterId;
      detached(confirmAndPay(*DownloadBarRules::payment(action_), ids), QStringLiteral("purchase"));
      return;
    }
  }
}

QCoro::Task<> DownloadBotton::confirmAndPay(PaymentType type, QStringList ids) {
  const QPointer<DownloadBotton> self(this);
  const QString title = DownloadBarRules::label(action_);
  auto* content = new QLabel(QStringLiteral("您需要支付 ") + QString::number(price_) + QStringLiteral(" 漫币"));
  content->setTextFormat(Qt::PlainText);
  content->setAlignment(Qt::AlignCenter);
  const bool confirmed = co_await showMyCupertinoDialog(this, title, content);
  if (!self || !confirmed) co_return;
  co_await pay(type, ids);
}

QCoro::Task<> DownloadBotton::pay(PaymentType type, QStringList chapterIds) {
  const QPointer<DownloadBotton> self(this);
  const QPointer<DownloadController> controller = controller_;
  if (!controller) co_return;
  const DownloadController::Purchase done = co_await controller->buy(type, std::move(chapterIds));
  if (done.result.outcome == PurchaseService::Outcome::busy) co_return;
  if (!self || !controller) co_return;
  if (done.result.outcome == PurchaseService::Outcome::refused)
    Tips::tip(QStringLiteral("购买失败了"), done.result.msg.value_or(QString()));
  if (done.queued > 0) {
    if (cancelAll_) cancelAll_();
    if (shake_) shake_->set(true);
  } else {
    emit controller->updated();  // the entries' rows as they were
  }
}
