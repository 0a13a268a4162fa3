#include "common/extension/new_pull_refresher_ordinary_controller.h"

#include <QDebug>
#include <QPointer>

#include "platform/clock.h"

bool PullRefreshRules::shouldLoadMore(double maxScrollExtent, double pixels, LoadStatus footer, bool axisDown) {
  const double remaining = std::max(0.0, maxScrollExtent - pixels);
  return remaining < kLoadMoreDistance && footer == LoadStatus::idle && axisDown;
}

NewPullRefresherOrdinaryController::NewPullRefresherOrdinaryController(NewPullDataChangeNotifier* data,
                                                                       PageLoader loader, QObject* parent)
    : QObject(parent), loader_(std::move(loader)), data_(data) {
  data_->setParent(this);
  footerTimer_.setSingleShot(true);
  connect(&footerTimer_, &QTimer::timeout, this, [this] { setLoadStatus(pendingFooter_); });
}

void NewPullRefresherOrdinaryController::setViewState(ViewState state) {
  if (state == viewState_ || disposed_) return;
  viewState_ = state;
  emit viewStateChanged(state);
}

void NewPullRefresherOrdinaryController::setLoadStatus(LoadStatus status) {
  if (status == loadStatus_ || disposed_) return;
  loadStatus_ = status;
  emit loadStatusChanged(status);
}

QCoro::Task<> NewPullRefresherOrdinaryController::initPullLoading() { co_await load(pageNum_, Refresh::first); }

QCoro::Task<> NewPullRefresherOrdinaryController::onLoadRefresh() {
  pageNum_ = 1;
  co_await load(1, Refresh::pull);
}

QCoro::Task<> NewPullRefresherOrdinaryController::onLoadMore() {
  // A further page follows the first one; while that is on its way there is nothing to follow.
  if (firstPagesInFlight_ > 0 || disposed_) co_return;
  pageNum_ += 1;
  co_await load(pageNum_, Refresh::down);
}

QCoro::Task<> NewPullRefresherOrdinaryController::load(int page, Refresh reason) {
  QPointer<NewPullRefresherOrdinaryController> self(this);
  const bool firstPage = reason != Refresh::down;
  if (firstPage) {
    ++generation_;
    ++firstPagesInFlight_;
  }
  const quint64 generation = generation_;
  std::optional<Page> answer;
  bool failed = false;
  try {
    answer = co_await loader_(page);
  } catch (...) {
    failed = true;
  }
  if (!self) co_return;
  if (firstPage) --firstPagesInFlight_;
  // A refresh or a reset came after this request: its answer no longer belongs here.
  if (generation != generation_ || disposed_) co_return;
  if (failed || !answer) {
    // The page that failed is asked for again next time, not skipped.
    if (reason == Refresh::down && pageNum_ == page) pageNum_ = page - 1;
    showError(reason);
    co_return;
  }
  // A further page is inserted after the rows already shown; the first page replaces them.
  if (answer->put) answer->put(reason == Refresh::down);
  if (reason == Refresh::down) qDebug().noquote() << QStringLiteral("加载完成 page ") + QString::number(page);
  showSuccess(answer->size, reason);
}

void NewPullRefresherOrdinaryController::showSuccess(int pageSize, Refresh) {
  setViewState(data_->isEmpty() ? ViewState::empty : ViewState::content);
  pendingFooter_ = pageSize == 0 ? LoadStatus::noMore : LoadStatus::idle;
  footerTimer_.start(platform::Clock::timerMs(PullRefreshRules::kFooterDelayMs));
}

void NewPullRefresherOrdinaryController::showError(Refresh reason) {
  // A first page that failed with nothing to show ends on the error face, which a pull
  // loads again: after a reset too, where the loading face would otherwise spin for ever.
  if (reason != Refresh::down && data_->isEmpty()) setViewState(ViewState::error);
  footerTimer_.stop();
  setLoadStatus(LoadStatus::failed);
}

void NewPullRefresherOrdinaryController::showLoading() {
  footerTimer_.stop();
  setLoadStatus(LoadStatus::loading);
}

void NewPullRefresherOrdinaryController::reset() {
  ++generation_;
  pageNum_ = 1;
  setViewState(ViewState::loading);
  data_->clear();
}

void NewPullRefresherOrdinaryController::clean() { data_->clear(); }

void NewPullRefresherOrdinaryController::refresh() { data_->notify(); }

void NewPullRefresherOrdinaryController::dispose() {
  disposed_ = true;
  ++generation_;
  footerTimer_.stop();
  data_->blockSignals(true);
}
