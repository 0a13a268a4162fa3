/*
 * Drives the client from environment variables: install() reads them once and sets up to two
 * independent single-shot timers, one that saves a picture of a window and one that opens a page.
 * The opening step repeats itself until a root navigator exists, then picks the page by the form
 * of the target. Nothing happens until the event loop runs.
 */
#include "pages/download/download_pages_hook.h"

#include "common/services/details_service.h"
#include "common/utils/tools/detached.h"
#include "pages/download/download_book_view.h"
#include "pages/download/download_botton.h"
#include "pages/download/download_controller.h"
#include "pages/download/download_ctrl.h"
#include "pages/download/download_select_page.h"
#include "pages/download/local_chapter_view.h"
#include "platform/navigator.h"
#include "platform/services.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

namespace {
// ":start" chooses the chapters that need no purchase and presses "下载".
void startDownload(platform::Navigator* navigator) {
  auto* page = qobject_cast<DownloadSelectPage*>(navigator->current() ? navigator->current()->page() : nullptr);
  if (!page || !page->controller()) return;
  // Goes through tapEntry, so selection, estimate and bar are updated as by a real tap before the
  // button is clicked. Entries with lockIconStatus 3 are skipped.
  for (int i = 0; i < page->controller()->entries().size(); ++i)
    if (page->controller()->entries()[i].chapter.lockIconStatus != 3) page->tapEntry(i);
  page->bar()->rightAction()->click();
}

QCoro::Task<> openWhenReady(QString target) {
  platform::Navigator* navigator = platform::Navigator::root();
  if (!navigator) {
    // No navigator yet: try again in half a second, with no limit on the number of tries.
    QTimer::singleShot(500, [target] { detached(openWhenReady(target), QStringLiteral("open page")); });
    co_return;
  }
  if (target.startsWith(QLatin1String("/records:"))) {
    const QString bookId = target.section(QLatin1Char(':'), 1);
    LocalChapterView::open(navigator, bookId, bookId, DownloadCtrl::getInstance().stream(), {});
    co_return;
  }
  if (target == QLatin1String("/download_records")) {
    DownloadBookView::open(navigator);
    co_return;
  }
  // "/download:42:start" gives the id "42" and start = true; "/download:42" only opens the page.
  // Without a second field the id is empty and nothing opens.
  const QString bookId = target.section(QLatin1Char(':'), 1, 1);
  const bool start = target.section(QLatin1Char(':'), 2) == QLatin1String("start");
  auto* details = platform::Services::tryFind<DetailsService>();
  if (!details || bookId.isEmpty()) co_return;
  const std::optional<BookDetailResponse> book = co_await details->getBookPriorityCache(bookId);
  if (!book) co_return;
  QVariantMap arguments;
  arguments.insert(QStringLiteral("book"), QVariant::fromValue(*book));
  navigator->pushNamed(QStringLiteral("/download"), arguments);
  // The delay gives the page time to load its entries, which startDownload walks. With the
  // navigator as context, the timer is dropped if the navigator is destroyed first.
  if (start) QTimer::singleShot(600, navigator, [navigator] { startDownload(navigator); });
}
}  // namespace

void DownloadPagesHook::install() {
  const QString shot = qEnvironmentVariable("ORVELLE_SHOT");
  if (!shot.isEmpty()) {
    // A value that is not a number reads as 0, so the picture is taken as soon as the event loop
    // runs.
    const int ms =
        qEnvironmentVariableIsSet("ORVELLE_SHOT_MS") ? qEnvironmentVariableIntValue("ORVELLE_SHOT_MS") : 10000;
    QTimer::singleShot(ms, [shot] {
      // Only the first visible top-level window wider than 100 pixels is saved.
      for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->width() > 100) {
          top->grab().save(shot);
          break;
        }
    });
  }
  const QString target = qEnvironmentVariable("ORVELLE_OPEN");
  if (target.isEmpty()) return;
  QTimer::singleShot(300, [target] { detached(openWhenReady(target), QStringLiteral("open page")); });
}
