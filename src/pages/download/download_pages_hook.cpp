#include "pages/download/download_pages_hook.h"

#include "common/services/details_service.h"
#include "common/utils/tools/detached.h"
#include "pages/download/download_book_view.h"
#include "pages/download/download_controller.h"
#include "platform/navigator.h"
#include "platform/services.h"

#include <QTimer>

#include <QCoro/QCoroSignal>

namespace {
QCoro::Task<> openWhenReady(QString target) {
  for (int i = 0; i < 100 && !platform::Navigator::root(); ++i) {
    QTimer wait;
    wait.setSingleShot(true);
    wait.start(100);
    co_await qCoro(&wait, &QTimer::timeout);
  }
  platform::Navigator* navigator = platform::Navigator::root();
  if (!navigator) co_return;
  if (target == QLatin1String("/download_records")) {
    platform::RoutePage page;
    page.page = [](const platform::Route&) { return new DownloadBookView; };
    navigator->push(std::move(page));
    co_return;
  }
  const QString bookId = target.section(QLatin1Char(':'), 1);
  auto* details = platform::Services::tryFind<DetailsService>();
  if (!details || bookId.isEmpty()) co_return;
  const std::optional<BookDetailResponse> book = co_await details->getBookPriorityCache(bookId);
  if (!book) co_return;
  QVariantMap arguments;
  arguments.insert(QStringLiteral("book"), QVariant::fromValue(*book));
  navigator->pushNamed(QStringLiteral("/download"), arguments);
}
}  // namespace

void DownloadPagesHook::install() {
  const QString target = qEnvironmentVariable("ORVELLE_OPEN");
  if (target.isEmpty()) return;
  QTimer::singleShot(1500, [target] { detached(openWhenReady(target), QStringLiteral("open page")); });
}
