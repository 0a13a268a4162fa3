#include "common/widgets/agree_protocol_view.h"

#include "common/routers/app_pages.h"
#include "common/values/button_styles.h"
#include "common/values/domain_config.h"
#include "platform/navigator.h"
#include "platform/observable.h"
#include "platform/overlay_host.h"

#include <QCoro/QCoroSignal>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kUserLink = QStringLiteral("user");
const QString kPrivacyLink = QStringLiteral("privacy");
constexpr int kProtocolCardRadius = 8;
constexpr int kProtocolCardPadding = 20;
const QColor kBarrier(0, 0, 0, 0x8A);
const QColor kLinkColor(0x21, 0x96, 0xF3);

QString noticeHtml() {
  const QStringList& runs = AgreeProtocolView::noticeRuns();
  const auto link = [](const QString& href, const QString& text) {
    return QStringLiteral("<a href=\"%1\" style=\"color: %2; text-decoration: underline;\">%3</a>")
        .arg(href, kLinkColor.name(), text.toHtmlEscaped());
  };
  // pre-wrap keeps the blanks around the links and the line breaks of the last run.
  return QStringLiteral("<p style=\"white-space: pre-wrap; margin: 0;\">%1%2%3%4%5</p>")
      .arg(runs[0].toHtmlEscaped(), link(kUserLink, runs[1]), runs[2].toHtmlEscaped(), link(kPrivacyLink, runs[3]),
           runs[4].toHtmlEscaped());
}

// The modal layer around the card. It stays in the window only while the route it
// was opened on is the current one, so a page pushed from a link shows above it.
class AgreeProtocolDialog : public QWidget {
 public:
  AgreeProtocolDialog(AgreeProtocolView* view, platform::Navigator* navigator, platform::ObservableBool* closed,
                      QWidget* window)
      : QWidget(window), navigator_(navigator), closedFlag_(closed) {
    setObjectName(QStringLiteral("AgreeProtocolDialog"));
    setFocusPolicy(Qt::StrongFocus);
    auto* centre = new QVBoxLayout(this);
    view->setParent(this);
    centre->addWidget(view, 0, Qt::AlignCenter);
    if (navigator_ && navigator_->current()) ownerPage_ = navigator_->current()->page();
    if (navigator_) connect(navigator_, &platform::Navigator::currentChanged, this, [this] { followRoutes(); });
    connect(view, &AgreeProtocolView::agreed, this, [this] { close(); });
    platform::OverlayHost::of(window)->show(this, platform::OverlayHost::Kind::modal);
  }
  ~AgreeProtocolDialog() override { tellClosed(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), kBarrier);
  }
  void keyPressEvent(QKeyEvent* event) override {
    // The back action (Escape, the back key) does not end the dialog; only its buttons do.
    event->accept();
  }
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }  // the barrier does nothing

 private:
  void followRoutes() {
    if (closed_ || !navigator_ || !ownerPage_) return;
    const platform::Route* owner = navigator_->routeOf(ownerPage_);
    if (!owner) {
      close();  // the page it was asked on is gone
      return;
    }
    platform::OverlayHost* host = platform::OverlayHost::of(this);
    const bool current = owner == navigator_->current();
    if (current && !host->contains(this)) host->show(this, platform::OverlayHost::Kind::modal);
    if (!current && host->contains(this)) host->remove(this);
  }
  void close() {
    if (closed_) return;
    closed_ = true;
    if (auto* host = platform::OverlayHost::of(this)) host->remove(this);
    tellClosed();
    deleteLater();
  }
  void tellClosed() {
    if (closedFlag_) closedFlag_->set(true);
  }

  QPointer<platform::Navigator> navigator_;
  QPointer<platform::ObservableBool> closedFlag_;
  QPointer<QWidget> ownerPage_;
  bool closed_ = false;
};

}  // namespace

const QStringList& AgreeProtocolView::noticeRuns() {
  static const QStringList runs = {
      QStringLiteral("欢迎使用Orvelle漫画！我们将通过"),
      QStringLiteral(" 用户协议 "),
      QStringLiteral(" 和 "),
      QStringLiteral(" 隐私协议"),
      QStringLiteral("帮助您了解我们收集、使用、存储和共享个人信息的情况，以及您的相关权利。\n\n为了保证您更好的体验，"
                     "可能需要获取存储权限、设备信息。当开启权限后方可使用相关功能。\n\n请仔细阅读，如您同意，"
                     "请点击下方同意并进入按钮以接受我们的服务。"),
  };
  return runs;
}

AgreeProtocolView::AgreeProtocolView(std::function<void()> agree, QWidget* parent)
    : QWidget(parent), onAgree_(std::move(agree)) {
  setObjectName(QStringLiteral("AgreeProtocolView"));
  setFixedWidth(kCardWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kProtocolCardPadding, kProtocolCardPadding, kProtocolCardPadding, kProtocolCardPadding);
  column->setSpacing(0);

  auto* title = new QLabel(QStringLiteral("温馨提示"), this);
  title->setObjectName(QStringLiteral("AgreeProtocolTitle"));
  title->setTextFormat(Qt::PlainText);
  title->setAlignment(Qt::AlignCenter);
  title->setStyleSheet(QStringLiteral("color: black; font-size: 17px; font-weight: 600;"));
  column->addWidget(title);
  column->addSpacing(12);

  notice_ = new QLabel(noticeHtml(), this);
  notice_->setObjectName(QStringLiteral("AgreeProtocolNotice"));
  notice_->setTextFormat(Qt::RichText);
  notice_->setWordWrap(true);
  notice_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  notice_->setOpenExternalLinks(false);
  // Pixel sizes: the system's text scaling does not change the notice.
  notice_->setStyleSheet(QStringLiteral("color: #333333; font-size: %1px;").arg(kNoticeFontSize));
  connect(notice_, &QLabel::linkActivated, this, &AgreeProtocolView::openLink);
  column->addWidget(notice_);
  column->addSpacing(16);

  auto* agreeButton = new QPushButton(QStringLiteral("同意并进入"), this);
  agreeButton->setObjectName(QStringLiteral("AgreeProtocolAgree"));
  ButtonStyles::getButtonStyle().applyTo(agreeButton);
  auto* quitButton = new QPushButton(QStringLiteral("退出"), this);
  quitButton->setObjectName(QStringLiteral("AgreeProtocolQuit"));
  ButtonStyles::getDisabledStyle(ButtonStyle::kDefaultPadding).applyTo(quitButton);  // greyed, still pressable
  for (QPushButton* button : {agreeButton, quitButton}) {
    button->setFixedHeight(kButtonHeight);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setCursor(Qt::PointingHandCursor);
  }
  column->addWidget(agreeButton);
  column->addSpacing(10);
  column->addWidget(quitButton);
  agree_ = agreeButton;
  quit_ = quitButton;

  connect(agree_, &QAbstractButton::clicked, this, [this] {
    // The callback starts first; the dialog closes without waiting for what it starts.
    if (onAgree_) onAgree_();
    emit agreed();
  });
  connect(quit_, &QAbstractButton::clicked, this, &AgreeProtocolView::quitRequested);
}

void AgreeProtocolView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath card;
  card.addRoundedRect(QRectF(rect()), kProtocolCardRadius, kProtocolCardRadius);
  painter.fillPath(card, Qt::white);
}

void AgreeProtocolView::openLink(const QString& link) {
  // Read at the tap, so the addresses follow a switch of roots.
  const QString url = link == kUserLink ? DomainConfig::userUrl() : DomainConfig::privacyUrl();
  platform::Navigator* navigator = platform::Navigator::of(this);
  if (!navigator) navigator = platform::Navigator::root();
  if (navigator) navigator->pushNamed(AppRoutes::web, {{QStringLiteral("url"), url}});
}

QCoro::Task<> AgreeProtocolView::dialog(QWidget* context, std::function<void()> agree, std::function<void()> quit) {
  QWidget* window = context ? context->window() : nullptr;
  if (!window) co_return;
  platform::Navigator* navigator = platform::Navigator::of(context);
  if (!navigator) navigator = platform::Navigator::root();
  auto* view = new AgreeProtocolView(std::move(agree));
  if (!quit) quit = [] { QCoreApplication::quit(); };
  QObject::connect(view, &AgreeProtocolView::quitRequested, view, std::move(quit));
  // Told when the dialog closes, by its agree button or with its window. It lives here,
  // not in the dialog, because the dialog's deletion may wait for an outer event loop.
  platform::ObservableBool closed(false);
  new AgreeProtocolDialog(view, navigator, &closed, window);
  if (!closed.value())
    co_await qCoro(static_cast<platform::ObservableBase*>(&closed), &platform::ObservableBase::changed);
}
