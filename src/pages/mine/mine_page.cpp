/*
 * Builds the tab's widgets once from the page configuration, then keeps them up to date in parts.
 * Profile and login changes lead to showProfile, a new card list to showCards, and neither
 * rebuilds the rest. Widgets of parts that are switched off stay null, and the update methods test
 * for that. The pull-down only starts a refresh; its results arrive through the same signals.
 */
#include "pages/mine/mine_page.h"

#include "common/extension/new_pull_ordinary_refresh_widget.h"
#include "common/routers/app_pages.h"
#include "common/services/user_service.h"
#include "common/utils/tools/date_time_formatter.h"
#include "common/utils/tools/detached.h"
#include "common/utils/tools/oval_bottom_border_clipper.h"
#include "common/utils/tools/tips.h"
#include "common/values/button_styles.h"
#include "common/values/i18n/translation.h"
#include "common/widgets/corner_mark_widget.h"
#include "common/widgets/material_icon.h"
#include "pages/application/application_controller.h"
#include "pages/mine/avatar.h"
#include "pages/mine/can_edited_text.h"
#include "pages/mine/membership_cards.h"
#include "pages/mine/mine_controller.h"
#include "pages/mine/user_menu.h"
#include "pages/mine/user_profile_page.h"
#include "pages/payment/recharge_widget.h"
#include "platform/navigator.h"
#include "platform/page_layers.h"
#include "platform/scroll_view.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kHeaderColor(0xE1, 0x9C, 0x9C);

// White icon buttons on the header band: flat, with a soft light round under the
// pointer, so the white glyph stays visible on hover and press.
const QString kHeaderButtonStyle = QStringLiteral(
    "QToolButton { color: white; background: transparent; border: none; }"
    " QToolButton:hover { background: rgba(255, 255, 255, 46); border-radius: 6px; }"
    " QToolButton:pressed { background: rgba(255, 255, 255, 80); border-radius: 6px; }");

// Plain text, since the account line shows a value from the profile that must not be read as
// markup.
QLabel* white(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setStyleSheet(QStringLiteral("color: white; font-size: 14px;"));
  return label;
}

// The band behind the header, its lower edge cut by an oval.
class HeaderBand : public QWidget {
 public:
  explicit HeaderBand(QWidget* parent) : QWidget(parent) { setFixedHeight(MinePage::kHeaderHeight); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(OvalBottomBorderClipper::getClip(size()), kHeaderColor);
  }
};

}  // namespace

MinePage::MinePage(MineController& controller, UserService& userService, PurchaseService& purchaseService,
                   ConfigService& configService, ApplicationController* shell, MyPageConfig myPageConfig,
                   platform::ObservableInt* unread, QWidget* parent)
    : QWidget(parent),
      userService_(userService),
      purchaseService_(purchaseService),
      configService_(configService),
      shell_(shell),
      myPageConfig_(std::move(myPageConfig)),
      unread_(unread),
      controller_(&controller) {
  setObjectName(QStringLiteral("MinePage"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#MinePage, #MineContent { background: #F5F5F5; }"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // One list that can always be pulled down, also when it fits the window.
  indicator_ = new RefreshIndicator(
      [self = QPointer<MinePage>(this)]() -> QCoro::Task<> {
        // The indicator's callback finishes at once, without waiting for the service. The QPointer
        // covers a pull that ends after the page is gone.
        if (self) self->pullDown();
        co_return;
      },
      this);
  scroll_ = new platform::SingleChildScrollView(Qt::Vertical);
  scroll_->setObjectName(QStringLiteral("MineScroll"));
  scroll_->setAlwaysScrollable(true);
  indicator_->setChild(scroll_);
  column->addWidget(indicator_);
  content_ = new QWidget;
  content_->setObjectName(QStringLiteral("MineContent"));
  content_->setAttribute(Qt::WA_StyledBackground);
  scroll_->setChild(content_);
  // Both flags must be set before build, which decides by them which parts exist.
  ifPaid_ = ifPaidOf(myPageConfig_);
  showDownload_ = showDownloadOf(myPageConfig_);
  build();
  connect(&userService_, &UserService::profileChanged, this, &MinePage::showProfile);
  connect(&userService_.rxIsLogin(), &platform::ObservableBase::changed, this, &MinePage::showProfile);
  MineController::carouselItems().bind(this, [this](const QList<GalleryDemo>&) { showCards(); });
  // Comes after the connections, so that whatever the refresh brings finds the page listening.
  if (ifPaid_) controller_->refresh();
}

void MinePage::pullDown() {
  if (ifPaid_) controller_->refresh();
}

void MinePage::build() {
  // Built again only for a different configuration; the profile and the cards
  // update their own parts.
  qDeleteAll(content_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
  // A widget keeps its first layout and refuses a second, so the old one must go before the new
  // column is made. On the first build there is none, and deleting null does nothing.
  delete content_->layout();
  // The deletion above took the field and the carousel with their parents. Left as they were,
  // these pointers would be deleted a second time by showProfile and showCards.
  nickname_ = nullptr;
  shownNickname_.clear();
  carousel_ = nullptr;
  column_ = new QVBoxLayout(content_);
  column_->setContentsMargins(0, 0, 0, 16);
  column_->setSpacing(12);

  auto* band = new HeaderBand(content_);
  auto* header = new QVBoxLayout(band);
  header->setContentsMargins(16, 80, 12, 0);
  auto* top = new QHBoxLayout;
  avatar_ = new Avatar(36, band);
  connect(avatar_, &Avatar::tapped, this, [this] {
    if (auto* navigator = platform::Navigator::of(this))
      navigator->push({QStringLiteral("UserProfilePage"),
                       [this](const platform::Route&) { return new UserProfilePage(userService_); }, nullptr});
  });
  top->addWidget(avatar_);
  top->addSpacing(12);
  auto* lines = new QVBoxLayout;
  auto* nameRow = new QHBoxLayout;
  auto* nicknameLabel = white(QString(), band);
  Translation::follow(nicknameLabel, [nicknameLabel] {
    nicknameLabel->setText(Translation::tr(QStringLiteral("userNickname")) + QStringLiteral(":"));
  });
  nameRow->addWidget(nicknameLabel);
  // Keeps the field's place in the row, so that showProfile can replace the field without touching
  // the header's layouts.
  nicknameSlot_ = new QWidget(band);
  auto* slotLayout = new QHBoxLayout(nicknameSlot_);
  slotLayout->setContentsMargins(0, 0, 0, 0);
  nameRow->addWidget(nicknameSlot_, 1);
  lines->addLayout(nameRow);
  auto* accountRow = new QHBoxLayout;
  account_ = white(QString(), band);
  accountRow->addWidget(account_);
  copy_ = new QToolButton(band);
  MaterialIcon::applyTo(copy_, QStringLiteral("content_copy"), 20);
  copy_->setStyleSheet(kHeaderButtonStyle);
  connect(copy_, &QToolButton::clicked, this, &MinePage::copyAccount);
  accountRow->addWidget(copy_);
  accountRow->addStretch();
  lines->addLayout(accountRow);
  top->addLayout(lines, 1);
  // Cleared first, because a button from an earlier build is already deleted and without an unread
  // count none takes its place.
  message_ = nullptr;
  if (unread_) {
    // Holds button and mark without a layout, so that they can overlap: the button fills the 50 x
    // 50 square and the mark lies on it.
    auto* holder = new QWidget(band);
    holder->setFixedSize(50, 50);
    message_ = new QToolButton(holder);
    MaterialIcon::applyTo(message_, QStringLiteral("chat_bubble_outline"));
    message_->setStyleSheet(kHeaderButtonStyle);
    message_->setGeometry(0, 0, 50, 50);
    auto* mark = new CornerMarkListenableWidget(unread_, 25, holder);
    platform::PageLayers::place(mark, platform::PageLayer::chrome);
    connect(message_, &QToolButton::clicked, this, [this] {
      if (auto* navigator = platform::Navigator::of(this)) navigator->pushNamed(AppRoutes::message);
    });
    top->addWidget(holder, 0, Qt::AlignTop);
  }
  header->addLayout(top);
  header->addSpacing(20);
  recharge_ = nullptr;
  if (ifPaid_) {
    recharge_ = new QPushButton(QStringLiteral("充值"), band);
    ButtonStyles::getButtonStyle().applyTo(recharge_);
    connect(recharge_, &QPushButton::clicked, this, [this] { RechargeWidget::goMe(this); });
    header->addWidget(recharge_, 0, Qt::AlignLeft);
  }
  header->addStretch();
  column_->addWidget(band);

  balanceCard_ = nullptr;
  // Set and cleared together: showProfile tests balance_ alone and then uses all three.
  balance_ = grade_ = expiry_ = nullptr;
  if (ifPaid_) {
    balanceCard_ = new QWidget(content_);
    balanceCard_->setObjectName(QStringLiteral("BalanceCard"));
    balanceCard_->setAttribute(Qt::WA_StyledBackground);
    balanceCard_->setStyleSheet(QStringLiteral("#BalanceCard { background: white; border-radius: 8px; }"));
    auto* grid = new QGridLayout(balanceCard_);
    grid->setContentsMargins(16, 12, 16, 12);
    auto* caption = new QLabel(QStringLiteral("漫币余额"), balanceCard_);
    caption->setStyleSheet(QStringLiteral("color: grey;"));
    balance_ = new QLabel(balanceCard_);
    balance_->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    grade_ = new QLabel(balanceCard_);
    expiry_ = new QLabel(balanceCard_);
    grid->addWidget(caption, 0, 0, Qt::AlignHCenter);
    grid->addWidget(balance_, 1, 0, Qt::AlignHCenter);
    grid->addWidget(grade_, 0, 1, Qt::AlignHCenter);
    grid->addWidget(expiry_, 1, 1, Qt::AlignHCenter);
    auto* wrap = new QHBoxLayout;
    wrap->setContentsMargins(12, 0, 12, 0);
    wrap->addWidget(balanceCard_);
    column_->addLayout(wrap);
    // Sits in the column even while there are no offers, which fixes the place of the cards
    // between the balance card and the menu. It is null when the paid parts are off, and showCards
    // then does nothing.
    cardsSlot_ = new QWidget(content_);
    auto* cardsLayout = new QVBoxLayout(cardsSlot_);
    cardsLayout->setContentsMargins(0, 0, 0, 0);
    column_->addWidget(cardsSlot_);
  } else {
    cardsSlot_ = nullptr;
  }

  menu_ = new UserMenu(userService_, configService_, shell_, ifPaid_, showDownload_, content_);
  auto* menuWrap = new QHBoxLayout;
  menuWrap->setContentsMargins(12, 0, 12, 0);
  menuWrap->addWidget(menu_);
  column_->addLayout(menuWrap);
  column_->addStretch();
  // Must come last: showProfile uses the avatar, the account line and the copy button without a
  // null test, and both calls fill slots made above.
  showProfile();
  showCards();
}

// Writes the whole profile into the widgets on every profile or login change, so it must be cheap
// to repeat. Missing values turn into empty text, which also clears what an earlier user left
// behind.
void MinePage::showProfile() {
  const UserService& user = userService_;
  const QvUser& profile = user.profile();
  avatar_->setUrl(profile.portraitUrl.value_or(QString()));
  const QString nickname = profile.nickname.value_or(QString());
  // Made again for every new nickname, so that an edit starts from it.
  if (!nickname_ || nickname != shownNickname_) {
    // Reached only without a field or with a different nickname. A change of the balance alone
    // therefore leaves the field, and an edit under way in it, untouched.
    delete nickname_;
    shownNickname_ = nickname;
    nickname_ = new CanEditedText(
        nickname,
        [this](QString text) {
          QPointer<MinePage> self(this);
          // The lambda captures nothing and takes its state as parameters: those are copied into
          // the coroutine and last through the wait, while captures would live in the local
          // closure, which is gone when the callback returns. The page may close before the
          // answer, hence the QPointer.
          auto change = [](QPointer<MinePage> page, MineController* controller, QString text) -> QCoro::Task<> {
            const bool stored = co_await controller->changeNickname(text);
            // A refused edit shows the stored nickname again.
            if (!stored && page) page->resetNickname();
          };
          detached(change(self, controller_, text), QStringLiteral("nickname change"));
        },
        nicknameSlot_);
    nicknameSlot_->layout()->addWidget(nickname_);
    // A child created under a visible parent starts hidden, so it is shown here.
    nickname_->show();
  }
  account_->setText(profile.userId ? QStringLiteral("账号:") + *profile.userId : QString());
  // Without a user id the account line is empty and there is nothing to copy.
  copy_->setVisible(profile.userId.has_value());
  if (balance_) {
    // An unknown balance shows as blank, not as 0, although the cards' price check counts it as 0.
    balance_->setText(profile.balance ? QString::number(*profile.balance) : QString());
    // Any grade other than ordinary reads as vip here, while the expiry line depends on the
    // service's own vip test.
    grade_->setText(QStringLiteral("用户类型:") + (profile.memberGrade() == MemberGrade::ordinary
                                                       ? QStringLiteral("普通用户")
                                                       : QStringLiteral("vip用户")));
    expiry_->setVisible(user.ifVip());
    expiry_->setText(QStringLiteral("有效期至") +
                     DateTimeFormatter::format(profile.gradeExpTime, QStringLiteral("yyyy-MM-dd")));
  }
}

void MinePage::showCards() {
  if (!cardsSlot_) return;
  // The row is made anew for each list, not patched. An open purchase dialog hangs on the window
  // and has its own copy of the offer, so it does not depend on the deleted card.
  delete carousel_;
  carousel_ = nullptr;
  const QList<GalleryDemo>& cards = MineController::carouselItems().value();
  // An empty slot is hidden rather than left blank, because the column skips hidden widgets
  // together with their 12 px spacing.
  cardsSlot_->setVisible(!cards.isEmpty());
  if (cards.isEmpty()) return;
  carousel_ = new DesktopCarousel(cards, userService_, purchaseService_, cardsSlot_);
  cardsSlot_->layout()->addWidget(carousel_);
  carousel_->show();
}

void MinePage::copyAccount() {
  // Asked again at the click, as the user may have signed out since the button was shown. The bare
  // id is copied, without the caption of the account line.
  const std::optional<QString> userId = userService_.userId();
  if (!userId) return;
  QGuiApplication::clipboard()->setText(*userId);
  Tips::tip(QStringLiteral("复制成功"), *userId);
}

void MinePage::resetNickname() {
  delete nickname_;
  // Null forces showProfile to make a new field. The refused nickname was never stored, so
  // shownNickname_ still equals the profile's, and the comparison alone would keep the old field
  // with the rejected text.
  nickname_ = nullptr;
  showProfile();
}
