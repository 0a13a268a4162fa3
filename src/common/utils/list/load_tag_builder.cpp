#include "common/utils/list/load_tag_builder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

#include "common/utils/list/list_refresh.h"
#include "common/values/i18n/translation.h"
#include "common/values/logger.h"
#include "common/widgets/circular_progress.h"

QWidget* LoadTagBuilder::builder(QWidget* parent, int, double) {
  auto* box = new QWidget(parent);
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  if (listRefresh_->isLast()) {
    auto* text = new QLabel(Translation::tr(QStringLiteral("refreshNoData")), box);
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: grey;"));
    layout->addWidget(text, 0, Qt::AlignCenter);
    return box;
  }
  auto* spinner = new CircularProgress(box);
  spinner->setDiameter(kSpinnerSize, kSpinnerStroke);
  layout->addWidget(spinner, 0, Qt::AlignCenter);
  if (state_->phase == Phase::idle) {
    state_->phase = Phase::loading;
    // Last: a load that ends at once may drop this tag from its list.
    load(listRefresh_, state_);
  }
  return box;
}

QCoro::Task<> LoadTagBuilder::load(ListRefresh* listRefresh, std::shared_ptr<State> state) {
  bool loaded = false;
  try {
    loaded = co_await listRefresh->skipNext(RefreshType::append);
  } catch (const std::exception& e) {
    logger().error(QStringLiteral("load tag: %1").arg(QString::fromUtf8(e.what())));
  }
  state->phase = loaded ? Phase::done : Phase::idle;
}
