/*
 * Builds the sign-in page: a scrolling light-blue page around a form with the logo, a white card
 * of fields, the submit button and a link that switches between signing in and registering. The
 * widgets write each change into one LoginForm, and submitting reads only that, never the widgets.
 * A failed check ends in a tip and a coloured checkbox border; a passed one hands the values to
 * the controller, whose success closes this page while the submit is still waiting.
 */
#include "pages/login/login_page.h"

#include "pages/login/login_style.h"

#include "common/utils/tools/tips.h"
#include "common/values/i18n/translation.h"
#include "common/widgets/material_icon.h"
#include "common/widgets/my_divider.h"
#include "common/widgets/prevent_duplicate_button.h"
#include "pages/login/agree_protocol.h"
#include "pages/login/login_controller.h"
#include "platform/navigator.h"
#include "platform/page_keys.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

namespace {

constexpr int kLogoRadius = 50;
constexpr int kCardHeight = 350;
constexpr int kCardRadius = 40;
// The person icon stands over the card's top edge, half of it above the card.
constexpr int kIconSide = 60;
// 60 / 2 = 30 pixels of the icon stand above the card.
constexpr int kIconOverhang = kIconSide / 2;

// Draws the logo as a disc 100 pixels wide with transparent corners. The clip is set before the
// white fill, so the corners stay clear; if the picture cannot be loaded, a plain white disc
// remains.
QPixmap circleLogo() {
  const int side = kLogoRadius * 2;
  QPixmap logo(QStringLiteral(":/assets/images/logo.png"));
  QPixmap round(side, side);
  round.fill(Qt::transparent);
  QPainter painter(&round);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addEllipse(0, 0, side, side);
  painter.setClipPath(clip);
  painter.fillRect(round.rect(), Qt::white);
  if (!logo.isNull())
    painter.drawPixmap(round.rect(), logo.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
  return round;
}

QLineEdit* field(const QString& hintKey, const QString& icon, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  // The hint is set inside the callback, so it can be translated again later; `hintKey` is
  // captured by value because the callback outlives this call.
  Translation::follow(edit, [edit, hintKey] { edit->setPlaceholderText(Translation::tr(hintKey)); });
  edit->setFrame(false);
  edit->setMinimumHeight(44);
  edit->addAction(MaterialIcon::icon(icon, QColor(0x75, 0x75, 0x75), 20), QLineEdit::LeadingPosition);
  edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; font-size: 15px; }"));
  return edit;
}

// The white card (350 high) with a person icon over its top edge.
class FormCard : public QWidget {
 public:
  // The widget is 30 + 350 = 380 high, since a widget cannot paint outside itself and the icon's
  // upper half needs the extra strip.
  explicit FormCard(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FormCard"));
    setFixedHeight(kIconOverhang + kCardHeight);
  }
  // The white card itself, below the icon's upper half.
  QRect cardRect() const { return QRect(0, kIconOverhang, width(), kCardHeight); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(cardRect()), kCardRadius, kCardRadius);
    // Drawn after the card so that it lies on top. At a width of 400 the icon starts at x = (400 -
    // 60) / 2 = 170 and covers y 0 to 60, while the card begins at y 30.
    const QRectF icon((width() - kIconSide) / 2.0, 0, kIconSide, kIconSide);
    painter.setBrush(login_style::kBlue);
    painter.drawEllipse(icon);
    MaterialIcon::paint(painter, icon, QStringLiteral("person"), Qt::white, 36);
  }
};

}  // namespace

// Lays out the form from top to bottom and wires it to `form_`. The nickname row, the submit
// button and the mode link must exist before the first showMode at the end, which uses all three.
LoginTwoPage::LoginTwoPage(LoginController& controller, QWidget* parent) : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("LoginTwoPage"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 12, 20, 24);

  auto* top = new QHBoxLayout;
  back_ = new QToolButton(this);
  MaterialIcon::applyTo(back_, QStringLiteral("arrow_back"));
  back_->setStyleSheet(QStringLiteral("QToolButton { background: white; border-radius: 20px; }"));
  back_->setFixedSize(40, 40);
  connect(back_, &QToolButton::clicked, this, [this] {
    // Does nothing when the page is shown without a navigator.
    if (auto* navigator = platform::Navigator::of(this)) navigator->pop();
  });
  platform::PageKeys::backArrow(back_);
  top->addWidget(back_, 0, Qt::AlignLeft | Qt::AlignTop);
  top->addStretch();
  column->addLayout(top);

  auto* logo = new QLabel(this);
  logo->setPixmap(circleLogo());
  logo->setAlignment(Qt::AlignCenter);
  column->addWidget(logo);
  column->addSpacing(20);

  auto* card = new FormCard(this);
  auto* fields = new QVBoxLayout(card);
  // The top margin counts from the widget's edge, not the card's: the icon ends at 60, so 76
  // leaves 16 pixels between it and the first field.
  fields->setContentsMargins(24, 76, 24, 20);
  fields->setSpacing(2);
  mobile_ = field(QStringLiteral("loginMobile"), QStringLiteral("phone_iphone"), card);
  pwd_ = field(QStringLiteral("loginPwd"), QStringLiteral("lock"), card);
  pwd_->setEchoMode(QLineEdit::Password);
  // The nickname field and its divider share one row widget, so hiding the row removes both and
  // leaves no stray line.
  nicknameRow_ = new QWidget(card);
  auto* nicknameColumn = new QVBoxLayout(nicknameRow_);
  nicknameColumn->setContentsMargins(0, 0, 0, 0);
  nickname_ = field(QStringLiteral("userNickname"), QStringLiteral("face"), nicknameRow_);
  nicknameColumn->addWidget(nickname_);
  nicknameColumn->addWidget(MyDivider::VERTICAL_COMMONTS(nicknameRow_));
  // The callback keeps `form_.agreed` in step with the checkbox; both start as false, so no first
  // call is needed.
  agree_ = new AgreeProtocol([this](bool agreed) { form_.agreed = agreed; }, login_style::kBlue, card);
  fields->addWidget(mobile_);
  fields->addWidget(MyDivider::VERTICAL_COMMONTS(card));
  fields->addWidget(pwd_);
  fields->addWidget(MyDivider::VERTICAL_COMMONTS(card));
  fields->addWidget(nicknameRow_);
  fields->addWidget(agree_);
  fields->addStretch();
  column->addWidget(card);
  column->addSpacing(24);

  // textChanged also fires for text set by code, so the form follows the fields however they are
  // filled.
  connect(mobile_, &QLineEdit::textChanged, this, [this](const QString& text) { form_.mobile = text; });
  connect(pwd_, &QLineEdit::textChanged, this, [this](const QString& text) { form_.pwd = text; });
  connect(nickname_, &QLineEdit::textChanged, this, [this](const QString& text) { form_.nickname = text; });

  // The task of submit is returned to the button rather than dropped, so the button can tell when
  // the request has ended.
  submit_ = new PreventDuplicateButton(
      Translation::tr(QStringLiteral("loginButton")), [this] { return submit(); }, this);
  column->addWidget(submit_);
  // Enter submits the form, as the button does (and is as deaf while it is busy).
  platform::PageKeys::add(this, {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)},
                          [this] { submit_->click(); });
  modeLink_ = new QPushButton(this);
  modeLink_->setFlat(true);
  modeLink_->setCursor(Qt::PointingHandCursor);
  modeLink_->setStyleSheet(QStringLiteral("QPushButton { color: #2196F3; font-size: 18px; border: none; }"));
  connect(modeLink_, &QPushButton::clicked, this, [this] {
    // The mode changes first, because showMode reads it. The link moves only between password and
    // registration; sms is not reached from here.
    form_.switchMode();
    showMode();
  });
  column->addWidget(modeLink_, 0, Qt::AlignHCenter);
  column->addStretch();
  // The labels read in the chosen language, also after a switch.
  Translation::follow(this, [this] { showMode(); });
}

// Brings the nickname row and both labels in line with the mode. It changes no state, so it can
// run again at any time once the widgets exist.
void LoginTwoPage::showMode() {
  const bool registering = form_.mode == LoginForm::registration;
  nicknameRow_->setVisible(registering);
  const QString submitLabel =
      Translation::tr(registering ? QStringLiteral("registerButton") : QStringLiteral("loginButton"));
  submit_->setLabel(submitLabel);
  // The link carries the label of the other mode, the one a click leads to.
  modeLink_->setText(Translation::tr(registering ? QStringLiteral("loginButton") : QStringLiteral("registerButton")));
}

// Sends the form if its checks pass. Nothing of the page is touched after the await, because an
// accepted sign-in closes the page in the meantime.
QCoro::Task<> LoginTwoPage::submit() {
  if (const auto tip = form_.check()) {
    // check() has just updated the highlight. With both fields filled and no agreement it is
    // missingAgreement and the border turns red; a first try with an empty phone number leaves it
    // normal, hence blue.
    agree_->setBorderColor(form_.highlight == LoginForm::missingAgreement ? login_style::kRed : login_style::kBlue);
    Tips::tip(tip->first, tip->second);
    co_return;
  }
  const LoginForm sent = form_;
  // A registration's nickname is sent as typed, "" included; sign-in sends "" too.
  const QString nickname = sent.mode == LoginForm::registration ? sent.nickname : QString();
  // The mode's number goes out as the login type: 0 for a password sign-in, 2 for a registration.
  // The SMS code is empty in both cases.
  co_await controller_.login(sent.mode, sent.mobile, nickname, sent.pwd, QString());
}

// Wraps the form in a scroll area, so that a low window can still reach the lower buttons.
LoginPage::LoginPage(LoginController& controller, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("LoginPage"));
  // A QWidget subclass paints a style sheet background only with this attribute set.
  setAttribute(Qt::WA_StyledBackground);
  // The selectors name their targets, so the white card keeps its own painting; #LoginTwoPage
  // matches the object name the form gives itself.
  setStyleSheet(QStringLiteral("LoginPage, QScrollArea, #LoginTwoPage { background: #BBDEFB; }"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  // Lets the form take the width of the view instead of keeping its own size.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Made without a parent: setWidget below hands it to the scroll area, which then owns it.
  form_ = new LoginTwoPage(controller);
  scroll->setWidget(form_);
  column->addWidget(scroll);
}
