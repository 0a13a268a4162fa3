// The "/comment" list of 500 comments scrolling at the phone's pixel ratio (2),
// each row with its author's avatar fetched from the sample service on loopback
// and decoded through the picture loader while the list moves, against a bare
// list that paints the same texts in rows of the same shape, without avatars or
// widgets, in the same run. Goals: no frame over 16.7 ms, a mean at most 1.5 x
// the bare list's.
// Counters: mean_frame_ms, max_frame_ms, bare_mean_frame_ms, mean_ratio, frames.

#include "common/services/comment_service.h"
#include "common/services/storage_service.h"
#include "common/services/user_service.h"
#include "common/widgets/network_image_loader.h"
#include "pages/comment/comment_widget.h"
#include "pages/comment/controller/comment_controller.h"
#include "pages/comment/widget/comment_rows.h"
#include "pages/comment/widget/replise_message_widget.h"
#include "platform/scroll_view.h"
#include "platform/services.h"
#include "sample_service.h"
#include "support/frame_timing.h"
#include "support/sample_roots.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The phone's pixel ratio, unless the run asks for another; before the application starts.
const bool kScaled = [] {
  if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) qputenv("QT_SCALE_FACTOR", "2");
  return true;
}();

// The checked build that CI runs briefly scrolls a shorter list; figures come from a release build.
#ifdef NDEBUG
constexpr int kComments = 500;
#else
constexpr int kComments = 60;
#endif
constexpr double kWidth = 375;
constexpr double kStep = 40;  // pixels per frame

sample::SampleService& service() { return bench_support::sharedSampleService(); }

struct Session {
  QTemporaryDir dir;
  Session() {
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")).toUtf8());
    QCoro::waitFor(StorageService::init());
    platform::Services::put(std::make_unique<UserService>());
    UserService::to().saveProfile(QvUser{.userId = QStringLiteral("10001"), .nickname = QStringLiteral("书友")});
  }
};

const QString kSentence = QStringLiteral("这一章的伏笔终于收回来了，作者的节奏把握得很好，");

QList<QvCommentVO> comments(int count) {
  QList<QvCommentVO> out;
  const QString avatars = QString::fromStdString(service().root("static")) + QStringLiteral("avatars/");
  for (int i = 0; i < count; ++i) {
    QString content;
    for (int k = 0; k <= i % 4; ++k) content += kSentence;  // one to four lines
    out.push_back(QvCommentVO{
        .subjectId = QStringLiteral("5001"),
        .userId = QString::number(20000 + i),
        .nickname = QStringLiteral("读者%1").arg(20000 + i),
        .portraitUrl = avatars + QStringLiteral("%1.png").arg(20000 + i),
        .clickLike = i % 7,
        .boredom = i % 3 == 0 ? 0 : 1,
        .content = content + QString::number(i + 1),
        .commentId = 900000 + i,
        .createTime = QStringLiteral("2024-05-%1 12:%2").arg(1 + i % 28).arg(i % 60, 2, 10, QLatin1Char('0'))});
  }
  return out;
}

// The page's controller; its pages come from the benchmark, not the service.
class BenchComments : public CommentController {
 public:
  BenchComments()
      : CommentController(
            platform::Services::findOrMake<CommentService>(), UserService::to(),
            [](QWidget*, std::optional<QString>) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }) {}
  QCoro::Task<CommentsResponse> getList(int) override { co_return CommentsResponse{}; }
};

// The "/comment" page at the phone's size with every comment loaded.
struct CommentPage {
  BenchComments* controller = new BenchComments;
  CommentWidget page{controller, nullptr};
  explicit CommentPage(const QList<QvCommentVO>& list) {
    page.resize(int(kWidth), 812);
    page.show();
    // The first page (empty here) is in; then every comment, as if all pages had come.
    while (controller->pullRefresherOrdinaryController().viewState() == ViewState::loading)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    controller->items().setList(list);
    controller->pullRefresherOrdinaryController().showSuccess(0, Refresh::first);
    QCoreApplication::processEvents();
    page.repaint();
  }
  platform::ScrollView* scroll() const { return page.list()->scrollView(); }
};

// The yardstick: the rows' texts where the comment row puts them (the avatar's place
// left empty), painted straight, nothing else.
class BareList : public bench_support::OffsetView {
 public:
  explicit BareList(const QList<QvCommentVO>& list) {
    QFont bold = font();
    bold.setBold(true);
    bold.setPixelSize(14);
    body_ = font();
    body_.setPixelSize(14);
    small_ = font();
    small_.setPixelSize(11);
    nick_ = bold;
    const QFontMetrics metrics(body_);
    double top = 0;
    for (const QvCommentVO& c : list) {
      Row row{c.nickname.value_or(QString()),
              RepliseMessageWidget::contentText(c),
              c.createTime.value_or(QString()),
              RepliseMessageWidget::countText(c.clickLike),
              RepliseMessageWidget::countText(c.boredom),
              top,
              0};
      const int contentHeight =
          metrics.boundingRect(QRect(0, 0, int(textWidth()), 10000), Qt::TextWordWrap, row.content).height();
      row.height = 12 + 28 + 6 + contentHeight + 6 + 28 + 12 + 1;
      top += row.height;
      rows_.push_back(std::move(row));
    }
    extent_ = top;
  }
  double extent() const { return std::max(0.0, extent_ - height()); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const double left = 16 + 40 + 10;
    auto it = std::upper_bound(rows_.begin(), rows_.end(), offset_,
                               [](double at, const Row& r) { return at < r.top + r.height; });
    for (; it != rows_.end() && it->top - offset_ < height(); ++it) {
      const double y = it->top - offset_;
      p.setPen(QColor(0x21, 0x21, 0x21));
      p.setFont(nick_);
      p.drawText(QRectF(left, y + 12, textWidth(), 28), Qt::AlignVCenter | Qt::TextSingleLine, it->nickname);
      p.setFont(body_);
      const double contentTop = y + 12 + 28 + 6;
      const double contentHeight = it->height - (12 + 28 + 6 + 6 + 28 + 12 + 1);
      p.drawText(QRectF(left, contentTop, textWidth(), contentHeight), Qt::TextWordWrap, it->content);
      p.setFont(small_);
      p.setPen(QColor(0x9E, 0x9E, 0x9E));
      const QRectF line(left, contentTop + contentHeight + 6, textWidth(), 28);
      p.drawText(line, Qt::AlignVCenter | Qt::AlignLeft, it->time);
      p.drawText(line.adjusted(0, 0, -100, 0), Qt::AlignVCenter | Qt::AlignRight, it->likes);
      p.drawText(line.adjusted(0, 0, -40, 0), Qt::AlignVCenter | Qt::AlignRight, it->boredom);
      p.fillRect(QRectF(0, y + it->height - 1, width(), 1), QColor(0xEE, 0xEE, 0xEE));
    }
  }

 private:
  struct Row {
    QString nickname, content, time, likes, boredom;
    double top, height;
  };
  double textWidth() const { return kWidth - 16 - 40 - 10 - 16; }
  std::vector<Row> rows_;
  QFont nick_, body_, small_;
  double extent_ = 0;
};

void BM_ScrollFiveHundredCommentsWithAvatars(benchmark::State& state) {
  static Session session;
  const QList<QvCommentVO> list = comments(kComments);
  bench_support::Frames real, bare;
  for (auto _ : state) {
    NetworkImageLoader::instance().clear();  // every avatar fetched and decoded anew
    CommentPage shown(list);
    QWidget& view = shown.page;
    platform::ScrollView* scroll = shown.scroll();
    scroll->layoutNow();
    {
      bench_support::PaintCount paints(&view);
      // Rows are measured as they come into view, so the end moves: follow it.
      for (double at = scroll->pixels(); at < scroll->maxScrollExtent(); at += kStep) {
        bench_support::timeFrame(view, paints, real, [&] { scroll->jumpTo(at); });
        scroll->layoutNow();
      }
    }
    while (!NetworkImageLoader::instance().isIdle()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);

    BareList plain(list);
    plain.resize(int(kWidth), 812);
    plain.show();
    QCoreApplication::processEvents();
    plain.repaint();
    bench_support::PaintCount paints(&plain);
    for (double at = 0; at < plain.extent(); at += kStep)
      bench_support::timeFrame(plain, paints, bare, [&] { plain.setOffset(at); });
  }
  bench_support::reportAgainstBare(state, real, bare);
}
BENCHMARK(BM_ScrollFiveHundredCommentsWithAvatars)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
