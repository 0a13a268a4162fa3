#include "common/utils/list/load_tag_builder.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QWidget>

#include "common/utils/list/list_refresh.h"
#include "common/values/i18n/translation.h"
#include "common/widgets/circular_progress.h"
#include "common/widgets/retry_button.h"
#include "platform/logger.h"

// The spinner, and the network-error face with its retry, in one stack: the tag keeps
// its height when its face changes, so the list around it need not lay out again.
void LoadTagBuilder::addFailableFaces(QVBoxLayout* layout, QWidget* box, const std::shared_ptr<State>& state) {
  auto* faces = new QStackedLayout;
  layout->addLayout(faces);
  auto* loading = new QWidget(box);
  auto* loadingLayout = new QVBoxLayout(loading);
  loadingLayout->setContentsMargins(0, 0, 0, 0);
  auto* spinner = new CircularProgress(loading);
  spinner->setDiameter(kSpinnerSize, kSpinnerStroke);
  loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
  faces->addWidget(loading);

  // The words and the button of a comic page that failed for the network.
  auto* failed = new QWidget(box);
  auto* failedLayout = new QVBoxLayout(failed);
  failedLayout->setContentsMargins(0, 0, 0, 0);
  failedLayout->setSpacing(kErrorSpacing);
  auto* message = new QLabel(QStringLiteral("网络错误"), failed);
  message->setTextFormat(Qt::PlainText);
  message->setAlignment(Qt::AlignCenter);
  auto* retryButton = new RetryButton(failed);
  failedLayout->addWidget(message, 0, Qt::AlignCenter);
  failedLayout->addWidget(retryButton, 0, Qt::AlignCenter);
  faces->addWidget(failed);

  // The tag may leave its list while the view lives on: the view keeps the state.
  QObject::connect(retryButton, &QPushButton::clicked, box, [state] {
    if (state->phase.value() == Phase::failed) start(state);
  });
  state->phase.bind(box, [faces, loading, failed](Phase phase) {
    faces->setCurrentWidget(phase == Phase::failed ? failed : loading);
  });
}

QWidget* LoadTagBuilder::builder(QWidget* parent, int, double) {
  auto* box = new QWidget(parent);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  if (state_->listRefresh->isLast()) {
    auto* text = new QLabel(box);
    text->setTextFormat(Qt::PlainText);
    Translation::showText(text, QStringLiteral("refreshNoData"));
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: grey;"));
    layout->addWidget(text, 0, Qt::AlignCenter);
    return box;
  }
  if (state_->onFailure == OnFailure::offerRetry) {
    addFailableFaces(layout, box, state_);
  } else {
    auto* spinner = new CircularProgress(box);
    spinner->setDiameter(kSpinnerSize, kSpinnerStroke);
    layout->addWidget(spinner, 0, Qt::AlignCenter);
  }
  // Last: a load that ends at once may drop this tag from its list.
  if (phase() == Phase::idle) start(state_);
  return box;
}

void LoadTagBuilder::retry() {
  if (phase() == Phase::failed) start(state_);
}

void LoadTagBuilder::start(const std::shared_ptr<State>& state) {
  state->phase.set(Phase::loading);
  load(state);
}

QCoro::Task<> LoadTagBuilder::load(std::shared_ptr<State> state) {
  bool loaded = false;
  try {
    loaded = co_await state->listRefresh->skipNext(RefreshType::append);
  } catch (const std::exception& e) {
    logger().error(QStringLiteral("load tag: %1").arg(QString::fromUtf8(e.what())));
  }
  if (loaded) {
    state->phase.set(Phase::done);
  } else {
    state->phase.set(state->onFailure == OnFailure::offerRetry ? Phase::failed : Phase::idle);
  }
}
