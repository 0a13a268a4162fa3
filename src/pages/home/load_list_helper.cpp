/*
 * Turns a channel's subjects into growing lists of book cards, fetched page by page. loadMore
 * takes the first unfinished subject, awaits the loader, swaps the trailing load tag for the new
 * cards and a fresh tag, and lets pageNumLimit decide whether that subject goes on. The subjects
 * share pageNum_, so it returns to 1 whenever one finishes. rest raises generation_, by which a
 * suspended loadMore sees that its answer is stale.
 */
#include "pages/home/load_list_helper.h"

#include "common/utils/list/load_tag_builder.h"
#include "common/utils/tools/rec_sys_exposure_manager.h"
#include "common/widgets/book_card_grid.h"
#include "common/widgets/open_container_wrapper.h"
#include "data/repositories/home_repository.h"
#include "platform/visibility_detector.h"

#include <QPointer>
#include <QWidget>

ClassPageSubject ClassPageSubject::from(const Subject& subject) {
  ClassPageSubject s;
  s.title = subject.title.value_or(QString());
  s.callName = subject.callName;
  s.callParam = subject.callParam;
  s.httpMethod = subject.httpMethod;
  // Defaults replace only absent values: an explicit maxLength of 0 is kept and ends the subject
  // after its first page.
  s.maxLength = subject.maxLength.value_or(kDefaultMaxLength);
  s.pageSize = subject.pageSize.value_or(kDefaultPageSize);
  s.clientCacheType = subject.clientCacheType.value_or(0);
  s.sticky = subject.titleDing == 1;
  s.more = subject.titleMore == 1;
  return s;
}

namespace {
QCoro::Task<ClassPageResponse> fromRepository(qint64 pageNum, const ClassPageSubject& subject) {
  // A subject without its endpoint or parameters fails before anything is sent.
  if (!subject.callName || !subject.callParam) throw std::invalid_argument("a subject without callName or callParam");
  ClassPageResponse page =
      co_await HomeRepository::request(pageNum, *subject.callName, *subject.callParam, subject.clientCacheType,
                                       subject.httpMethod.value_or(QString()), subject.pageSize);
  co_return page;
}
}  // namespace

QWidget* ClassPageSubjectBuilder::builder(QWidget* parent, int, double) {
  QWidget* card = BookCardGrid::card(classPage_, parent, /*withRecommendation=*/true);
  const QString code = channelCode_;
  const QString bookId = classPage_.bookId.value_or(QString());
  // The callback holds copies of both strings, so it does not depend on this entry still being
  // there.
  new platform::VisibilityDetector(card, [code, bookId](double fraction) {
    RecSysExposureManager::instance().onVisibilityChanged(code, bookId, fraction);
  });
  return card;
}

LoadListHelper::LoadListHelper(ListRefresh* generalBuilder, VwChannelVO channel, QObject* parent)
    : QObject(parent), generalBuilder_(generalBuilder), channel_(std::move(channel)), loader_(fromRepository) {
  for (const Subject& subject : channel_.subjects) subjects_.push_back(ClassPageSubject::from(subject));
}

void LoadListHelper::rest() {
  ++generation_;
  loading_ = false;
  pageNum_ = 1;
  isLast_ = false;
  started_ = false;
  for (ClassPageSubject& subject : subjects_) {
    subject.finished = false;
    subject.entitys->clear();
  }
  emit changed();
}

QCoro::Task<bool> LoadListHelper::loadMore() {
  started_ = true;
  if (loading_) co_return false;
  const auto it = std::find_if(subjects_.begin(), subjects_.end(), [](const auto& s) { return !s.finished; });
  if (it == subjects_.end()) co_return true;
  const std::size_t index = std::size_t(it - subjects_.begin());
  const quint64 generation = generation_;
  const qint64 page = pageNum_;
  QPointer<LoadListHelper> self(this);
  loading_ = true;
  std::optional<ClassPageResponse> answer;
  try {
    // The loader takes a reference, so it gets a copy that this coroutine keeps across the await,
    // whatever happens to subjects_.
    ClassPageSubject subject = subjects_[index];
    answer = co_await loader_(page, subject);
  } catch (...) {
    // The tag stays with its spinner; the next build of it asks for the same page.
  }
  // self is tested first because generation_ belongs to the object. loading_ is left alone here:
  // rest has already cleared it, and a newer load may have set it again.
  if (!self || generation != generation_) co_return false;  // a pull-down came meanwhile
  loading_ = false;
  if (!answer) co_return false;
  // Must come before addAll: removeTag tells a first page by the empty list, and afterwards it
  // would take off the new tag.
  removeTag(index);
  ClassPageSubject& subject = subjects_[index];
  subject.entitys->addAll(conver2Builder(answer->list));
  pageNumLimit(*answer, subject);
  emit changed();
  co_return true;
}

std::vector<BodyEntitys::Entry> LoadListHelper::conver2Builder(const QList<ClassPage>& cards) const {
  std::vector<BodyEntitys::Entry> entries;
  entries.reserve(std::size_t(cards.size()) + 1);
  const QString code = channel_.channelCode.value_or(QString());
  for (const ClassPage& card : cards) entries.push_back(std::make_shared<ClassPageSubjectBuilder>(code, card));
  entries.push_back(std::make_shared<LoadTagBuilder>(generalBuilder_));
  return entries;
}

void LoadListHelper::removeTag(std::size_t subjectIndex) {
  if (subjectIndex >= subjects_.size()) return;
  if (!subjects_[subjectIndex].entitys->isEmpty()) {
    subjects_[subjectIndex].entitys->removeLast();
    return;
  }
  // A first page: the tag ends the previous subject (the first has none before it).
  if (subjectIndex > 0) subjects_[subjectIndex - 1].entitys->removeLast();
}

void LoadListHelper::pageNumLimit(const ClassPageResponse& answer, ClassPageSubject& subject) {
  const qint64 n = subject.entitys->length();
  // n counts the load tag too: with maxLength 500 and full pages of 20, page 24 gives 481 and goes
  // on, page 25 gives 501 and finishes. An empty answer finishes the subject at any length.
  if (!answer.list.isEmpty() && (subject.maxLength >= n || subject.maxLength == -1)) {
    ++pageNum_;
    return;
  }
  subject.finished = true;
  pageNum_ = 1;
  // Compared by address, so the argument must be an element of subjects_, not a copy.
  if (&subject == &subjects_.back()) {
    isLast_ = true;
    subject.entitys->refresh();
  }
}
