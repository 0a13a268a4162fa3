#include "pages/text/text_to_builder.h"

#include "common/services/history_service.h"
#include "common/utils/list/load_tag_builder.h"
#include "common/utils/list/shared_entries.h"
#include "common/utils/panel/panel_control.h"
#include "common/utils/turn/base/turn_controller.h"
#include "common/utils/turn/text/data2_paragraphs.h"
#include "pages/text/audio_page_bridge.h"
#include "pages/text/body_decoration.h"
#include "pages/text/read_book_controller.h"
#include "pages/text/text_entries.h"
#include "platform/logger.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <utility>

namespace {
// Holds retired pages until its deferred deletion, posted after those of the
// views that showed them; then frees them off the interface thread. A whole
// chapter's records take a frame's share of time to free.
class RetiredPages final : public QObject {
 public:
  RetiredPages(TextToBuilder::Retired retired, QObject* parent) : QObject(parent), retired_(std::move(retired)) {}
  ~RetiredPages() override {
    auto retired = std::make_shared<TextToBuilder::Retired>(std::move(retired_));
    QThreadPool::globalInstance()->start([retired] { *retired = {}; });
  }

 private:
  TextToBuilder::Retired retired_;
};

}  // namespace

TextToBuilder::TextToBuilder(TextReaderContext context, Roll* roll, QObject* parent)
    : QObject(parent), context_(context), roll_(roll) {}

TextToBuilder::~TextToBuilder() = default;

TextToBuilder::Retired::Retired() = default;
TextToBuilder::Retired::Retired(Retired&&) noexcept = default;
TextToBuilder::Retired& TextToBuilder::Retired::operator=(Retired&&) noexcept = default;
TextToBuilder::Retired::~Retired() = default;

void TextToBuilder::refresh(LoadChapterState state) {
  if (state.type == RefreshType::refreshPage && idle()) {
    body.refresh();
    emit converted(state);
    return;
  }
  // A full refresh comes after the cache dropped or reset the pages the entries
  // show: they go now, before the next frame could draw them.
  if (state.type == RefreshType::refresh) body.clear();
  DataCache<TextCacheItem>& cache = context_.controller->cache;
  // Bound now: the index moves on as further chapters are appended meanwhile.
  queue_.push_back({state, cache.itemAt(cache.index)});
  if (!running_) next();
}

std::vector<BodyEntitys::Entry> TextToBuilder::conver2Builder() {
  DataCache<TextCacheItem>& cache = context_.controller->cache;
  TextCacheItem* item = cache.itemAt(cache.index);
  if (!item) return {};
  item->pages = layoutJob(*item)(*item);
  return entriesOf(*item);
}

bool TextToBuilder::inCache(const TextCacheItem* item) const {
  const auto& items = context_.controller->cache.items();
  return item && std::any_of(items.begin(), items.end(), [item](const auto& i) { return i.get() == item; });
}

void TextToBuilder::holdViews() {
  if (relaying_) return;
  relaying_ = true;
  emit relaying(true);
}

void TextToBuilder::relayout(bool toStart, Retired shown) {
  // Before the clear: the views it empties must not be painted blank.
  holdViews();
  refresh({RefreshType::refresh, toStart});
  // The views that the clear dropped are deleted before these go.
  retire(std::move(shown));
}

void TextToBuilder::next() {
  running_ = false;
  while (!queue_.empty() && !running_) {
    const Pending pending = queue_.front();
    queue_.pop_front();
    if (pending.state.type == RefreshType::refreshPage) {
      body.refresh();
      emit converted(pending.state);
      continue;
    }
    if (!inCache(pending.item)) continue;
    running_ = true;
    convert(pending);
  }
  if (idle() && relaying_) {
    relaying_ = false;
    emit relaying(false);
  }
}

QCoro::Task<> TextToBuilder::convert(Pending pending) {
  const LoadChapterState state = pending.state;
  TextCacheItem* item = pending.item;
  // A refresh lists this chapter alone. The other chapters kept in the cache lose their
  // pages with their entries: none of them counts as listed (a later append lists it
  // again) or stands in the list's coordinates, and this chapter's block starts the list.
  if (state.type == RefreshType::refresh) {
    Retired unlisted;
    for (const auto& other : context_.controller->cache.items()) {
      if (other.get() == item) continue;
      for (auto& page : other->pages) unlisted.pages.push_back(std::move(page));
      other->pages.clear();
    }
    // Appends converted after the refresh was announced listed some of them again:
    // their entries and views go before the pages do.
    if (!unlisted.pages.empty()) {
      body.clear();
      context_.bridge->setPages(getParagraphs(context_.controller->cache));
    }
    retire(std::move(unlisted));
  }
  // The worker lays out a copy: the cache may drop the item meanwhile.
  auto copy = std::make_shared<TextCacheItem>(item->chapterIndex, item->chapterName, item->chapterId, item->bookId,
                                              item->lockIconStatus);
  copy->data = item->data;
  copy->signs = item->signs;
  LayoutJob job = layoutJob(*item);
  QPointer<TextToBuilder> self(this);
  QElapsedTimer took;
  took.start();
  auto laid = std::make_shared<Pages>();
  // Made on a line of its own: GCC 12 destroys a temporary inside a co_await twice.
  QFuture<void> layout = QtConcurrent::run([copy, job, laid] { *laid = job(*copy); });
  co_await layout;
  if (!self) co_return;
  // An append for a chapter whose pages are already in the list would list it
  // twice, over pages that the next line frees while views still show them.
  const bool present = inCache(item);
  const bool listedAlready = present && state.type == RefreshType::append && !item->pages.empty();
  if (present && item->data == copy->data && !listedAlready) {
    for (auto& page : *laid) page->cacheItem = item;
    // Entries and page views may still point at the pages laid out before:
    // those go only once the new entries have replaced them.
    Retired before;
    before.pages = std::exchange(item->pages, std::move(*laid));
    logger().debug(QStringLiteral("耗时: ") + QString::number(took.elapsed()) + QStringLiteral(" 毫秒"));
    apply(state, item, entriesOf(*item));
    retire(std::move(before));
  }
  next();
}

void TextToBuilder::retire(Retired retired) {
  if (retired.pages.empty() && retired.items.empty()) return;
  (new RetiredPages(std::move(retired), this))->deleteLater();
}

void TextToBuilder::apply(LoadChapterState state, TextCacheItem* item, std::vector<BodyEntitys::Entry> entries) {
  const int count = static_cast<int>(entries.size()) - 1;
  applying_ = true;
  if (state.type == RefreshType::refresh) {
    item->count = count;
    item->start = 0;
    body.clear();
    body.addAll(std::move(entries));
    if (state.toStart) context_.panelControl->reset();
  } else {
    body.removeLast();
    item->count = count;
    item->start = body.length();
    body.addAll(std::move(entries));
  }
  roll_->setTotal(body.length());
  context_.bridge->setPages(getParagraphs(context_.controller->cache));
  if (state.type == RefreshType::refresh && beforeShown_) std::exchange(beforeShown_, nullptr)();
  applying_ = false;
  emit converted(state);
}

HorizontallyToWidget::HorizontallyToWidget(TextReaderContext context, TurnController* turnController, QObject* parent)
    : TextToBuilder(context, turnController, parent), turnController_(turnController) {}

TextToBuilder::LayoutJob HorizontallyToWidget::layoutJob(const TextCacheItem&) {
  const BodyDecoration d = *context_.decoration;
  return
      [d](TextCacheItem& item) { return Data2Paragraphs::getSplittedText(item, d.pageSize(), d.style, d.strutStyle); };
}

std::vector<BodyEntitys::Entry> HorizontallyToWidget::entriesOf(TextCacheItem& chapter) {
  TextCacheItem* item = &chapter;
  std::vector<BodyEntitys::Entry> entries;
  const int n = static_cast<int>(item->pages.size());
  for (int i = 0; i < n; ++i) {
    entries.push_back(
        std::make_shared<FxItemBuilder>(context_, turnController_, item->pages[size_t(i)].get(), n, i + 1, item));
  }
  // A chapter waiting for a sign-in ends the pages: turning onto it opens the sign-in,
  // and a tag behind it, built as its neighbour, would ask for the chapters past it.
  if (!item->signInNeeded)
    entries.push_back(std::make_shared<LoadTagBuilder>(context_.controller, LoadTagBuilder::OnFailure::offerRetry));
  return entries;
}

double HorizontallyToWidget::pagePercent(int index, int start, int count) {
  if (count <= 1) return 100;
  return static_cast<double>(index - start) / (count - 1) * 100;
}

void HorizontallyToWidget::itemChanged(int index) {
  const auto* page = dynamic_cast<const FxItemBuilder*>(body.get(index));
  if (!page) return;
  const TextCacheItem* item = page->cacheItem;
  HistoryService::saveChatperReadProcess(item->bookId, item->chapterId, page->charEndOffset());
  context_.panelControl->progressBar(pagePercent(index, item->start, item->count));
  ReadBookController* controller = context_.controller;
  if (item->chapterIndex != controller->currentChapterIndex) controller->setCurrentChapterId(item->chapterIndex);
}

TextToBuilder::LayoutJob VerticalToBuilder::layoutJob(const TextCacheItem& item) {
  const BodyDecoration d = *context_.decoration;
  // The block follows the one of the item before it in the cache.
  const auto& items = context_.controller->cache.items();
  const auto at = std::find_if(items.begin(), items.end(), [&item](const auto& i) { return i.get() == &item; });
  const TextCacheItem* before = at != items.end() && at != items.begin() ? std::prev(at)->get() : nullptr;
  const double top = before ? before->bottom() + d.lineHeight : d.lineHeight;
  return [d, top](TextCacheItem& chapter) {
    Pages pages;
    pages.push_back(
        Data2Paragraphs::getOneParagraphsSplittedText(chapter, d.pageSize(), d.style, d.strutStyle, top, d.lineHeight));
    return pages;
  };
}

std::vector<BodyEntitys::Entry> VerticalToBuilder::entriesOf(TextCacheItem& chapter) {
  TextCacheItem* item = &chapter;
  const BodyDecoration& d = *context_.decoration;
  const auto& sections = item->pages.front()->sections;
  std::size_t count = 0;
  for (const auto& section : sections) count += section->lines.size();
  // The line entries of a chapter live in one block that the list shares: a
  // re-layout then neither allocates nor frees thousands of small entries.
  auto lines = std::make_shared<std::vector<ListItemBuilder>>();
  lines->reserve(count);
  std::vector<BodyEntitys::Entry> entries;
  entries.reserve(count + 2);
  entries.push_back(std::make_shared<TitleBuilder>(item->chapterName, d.lineHeight));
  for (const auto& section : sections) {
    // Only the chapter's last section holds the comments line.
    const bool last = &section == &sections.back();
    for (const auto& line : section->lines) {
      if (auto* comments = last ? dynamic_cast<CommentsLine*>(line.get()) : nullptr) {
        entries.push_back(std::make_shared<CommentsLineBuilder>(comments, item, d.lineHeight, context_.host));
      } else {
        entries.emplace_back(lines, &lines->emplace_back(context_, line.get()));
      }
    }
  }
  if (!item->isShut())
    entries.push_back(std::make_shared<LoadTagBuilder>(context_.controller, LoadTagBuilder::OnFailure::offerRetry));
  return entries;
}
