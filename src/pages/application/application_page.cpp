/*
 * Maps a controller's load state to one of three faces on a stack, and shows a consent dialog when
 * asked. The constructor registers the faces first, binds the two observables next and starts the
 * controller last, so that what start() reports finds both the faces and the listeners in place.
 * Load states go through showLoadState; a consent request goes through askConsent, whose dialog
 * answers the controller by a callback.
 */
#include "pages/application/application_page.h"

#include "common/utils/tools/detached.h"
#include "common/widgets/agree_protocol_view.h"
#include "common/widgets/application_bottom_bar_page.h"
#include "common/widgets/state_stack.h"

#include <QTimer>
#include <QVBoxLayout>

namespace {

// Adds an object name to the standard face, so that the two faces can be told apart in the widget
// tree.
StateStack::FaceBuilder named(ViewState state, const QString& name) {
  return [state, name](QWidget* parent) {
    QWidget* face = StateStack::standardFace(state)(parent);
    face->setObjectName(name);
    return face;
  };
}

}  // namespace

ApplicationPage::ApplicationPage(ApplicationController& controller, TabPages makePage, std::function<bool()> isSignedIn,
                                 QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      makePage_(std::move(makePage)),
      isSignedIn_(std::move(isSignedIn)),
      stack_(new StateStack(this)) {
  setObjectName(QStringLiteral("ApplicationPage"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(stack_);
  stack_->setFace(ViewState::loading, named(ViewState::loading, QStringLiteral("ApplicationLoading")));
  stack_->setFace(ViewState::error, named(ViewState::error, QStringLiteral("ApplicationError")));
  // Reads the tabs when the builder runs, not when it is registered, so the controller must have
  // them by then. Items and pages are filled in one loop: the same index in both lists means the
  // same tab.
  stack_->setFace(ViewState::content, [this](QWidget* parent) -> QWidget* {
    QList<ApplicationBottomNavigationItem> items;
    QList<ApplicationBottomBarPage::PageBuilder> pages;
    for (const ApplicationVO& tab : controller_.tabs()) {
      items.append(tab.item);
      // A tab's screen is made when the tab is first shown, not at start.
      pages.append([makePage = makePage_, tab]() -> QWidget* { return makePage ? makePage(tab) : nullptr; });
    }
    return new ApplicationBottomBarPage(items, &controller_.currentTab(), pages, isSignedIn_, parent);
  });
  controller_.loadState().bind(this, [this](int state) { showLoadState(state); });
  controller_.consentAsked().bind(this, [this](bool asked) {
    if (asked) askConsent();
  });
  controller_.start();
}

ApplicationPage::~ApplicationPage() = default;

QWidget* ApplicationPage::content() const { return stack_->current(); }

void ApplicationPage::showLoadState(int loadState) {
  switch (loadState) {
    case ApplicationController::loaded:
      // A loaded state without tabs keeps the loading face, since the bar page would have nothing
      // to show.
      stack_->setState(controller_.tabs().isEmpty() ? ViewState::loading : ViewState::content);
      break;
    case ApplicationController::offline:
    case ApplicationController::failed:
      stack_->setState(ViewState::error);
      break;
    default:
      stack_->setState(ViewState::loading);
      break;
  }
}

// The page is the timer's context object, so the call is dropped if the page is destroyed before
// it fires.
void ApplicationPage::askConsent() {
  // After the frame that shows the tabs.
  QTimer::singleShot(0, this, [this] {
    detached(AgreeProtocolView::dialog(this,
                                       [controller = QPointer<ApplicationController>(&controller_)] {
                                         // The answer can come after the controller has gone; it
                                         // is then ignored.
                                         if (controller) controller->agreed();
                                       }),
             QStringLiteral("consent dialog"));
  });
}
