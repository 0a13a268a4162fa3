/*
 * Shows the size of the temporary files in a settings row and, on a left click, empties them
 * together with the stored response cache. Each show starts a measurement on a worker thread; its
 * result fills size_, which in turn decides whether a click does anything. A click runs clear(),
 * which raises an overlay, awaits clearCaches() and then measures again, so the label ends on the
 * new total. Coroutines that touch the row after a wait hold a QPointer to it, because it can be
 * destroyed meanwhile.
 */
#include "pages/setting/clear_cache_widget.h"

#include "common/utils/tools/detached.h"
#include "common/utils/tools/overlay_manager.h"
#include "common/values/i18n/translation.h"
#include "common/widgets/custom_loading_container.h"
#include "data/modle/interface_cache.h"
#include "data/service/database/database_service.h"
#include "pages/download/download_ctrl.h"
#include "pages/local/import_ctrl.h"
#include "pages/mine/store_views.h"
#include "platform/clock.h"
#include "platform/file_utils.h"
#include "platform/logger.h"
#include "platform/services.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <exception>

ClearCacheWidget::ClearCacheWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ClearCacheWidget"));
  setCursor(Qt::PointingHandCursor);
  // The same margins and title type as the settings' other rows.
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 0, 12, 0);
  auto* title = plainLabel(QString(), 14, this);
  row->addWidget(title);
  row->addStretch();
  sizeLabel_ = plainLabel(QString(), 14, this);
  sizeLabel_->setStyleSheet(QStringLiteral("color: grey;"));
  row->addWidget(sizeLabel_);
  setMinimumHeight(50);
  // Its texts read in the chosen language, also after a switch (the size once measured is a number).
  Translation::follow(this, [this, title] {
    const QString text = Translation::tr(QStringLiteral("settingCache"));
    title->setText(text);
    setProperty("rowTitle", text);
    if (size_ < 0) sizeLabel_->setText(Translation::tr(QStringLiteral("settingCacheCompute")));
  });
}

void ClearCacheWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  measure();
}

void ClearCacheWidget::measure() { detached(measureTask(), QStringLiteral("cache size")); }

QCoro::Task<> ClearCacheWidget::measureTask() {
  QPointer<ClearCacheWidget> self(this);
  // Each call takes a new number, and a total is kept only while its number is the latest. If the
  // row is shown twice in quick succession, call 1 finds generation_ at 2 when it returns and
  // drops its total.
  const quint64 generation = ++generation_;
  // Thousands of files take a while: never on the interface thread.
  const qint64 total = co_await QtConcurrent::run([] { return FileUtils::total(); });
  if (!self || generation != generation_) co_return;
  size_ = total;
  sizeLabel_->setText(FileUtils::formatSize(double(total)));
  emit measured(total);
}

QCoro::Task<> ClearCacheWidget::clearCaches() {
  // The download and import engines hold still while it clears and go on after, whatever became of it.
  QList<QPointer<TaskCenter>> engines;
  if (auto* downloads = platform::Services::tryFind<DownloadCtrl>()) engines << &downloads->center();
  if (auto* imports = platform::Services::tryFind<ImportCtrl>()) engines << &imports->center();
  for (const QPointer<TaskCenter>& engine : engines)
    if (engine) co_await engine->pause();
  // The exception is kept until the engines have resumed and only then rethrown, so a failed
  // removal still reaches the caller without leaving the engines paused.
  std::exception_ptr failure;
  try {
    co_await DatabaseService::remove(InterfaceCache{});
    co_await QtConcurrent::run([] { FileUtils::clearTmp(); });
  } catch (...) {
    failure = std::current_exception();
  }
  for (const QPointer<TaskCenter>& engine : engines)
    if (engine) engine->resume();
  if (failure) std::rethrow_exception(failure);
}

void ClearCacheWidget::mouseReleaseEvent(QMouseEvent* event) {
  // The release must also fall inside the row, so dragging off it before letting go cancels the
  // click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    detached(clear(), QStringLiteral("cache clearing"));
}

QCoro::Task<> ClearCacheWidget::clear() {
  // An unknown size (-1) or an empty folder (0) leaves nothing to do, and clearing_ keeps a second
  // click from starting another run.
  if (size_ <= 0 || clearing_) co_return;
  QPointer<ClearCacheWidget> self(this);
  clearing_ = true;
  OverlayManager::injectOverlay(new CustomLoadingContainer(Translation::tr(QStringLiteral("settingCache"))),
                                OverlayKey::clean);
  try {
    co_await clearCaches();
  } catch (const std::exception& error) {
    // The exception stops here, so the steps below still take the overlay away, reset clearing_
    // and measure again.
    logger().error(QStringLiteral("cache clearing failed: ") + QString::fromUtf8(error.what()));
  }
  // The overlay goes a second after the emptying, whatever became of the row.
  QTimer::singleShot(platform::Clock::timerMs(kOverlayLingerMs), QCoreApplication::instance(),
                     [] { OverlayManager::removeOverlay(OverlayKey::clean); });
  if (!self) co_return;
  clearing_ = false;
  emit cleared();
  measure();
}
