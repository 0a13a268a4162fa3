#include "pages/scout/scout_controller.h"

#include "common/utils/tools/aes_utils.h"
#include "common/utils/tools/easy_debounce.h"
#include "data/repositories/search_repository.h"
#include "platform/services.h"

#include <QPointer>

ScoutController::ScoutController(QObject* parent) : QObject(parent) {}
ScoutController::~ScoutController() = default;

ScoutController& ScoutController::to() {
  static auto* controller = [] {
    auto* c = new ScoutController;  // lives for the run
    c->onInit();
    return c;
  }();
  return *controller;
}

void ScoutController::onInit() {
  if (initialised_) return;
  initialised_ = true;
  pager_ = new NewPullListController<ClassPage>([this](int pageNum) { return getGrid(pageNum); }, this);
  connect(&watchedQuery_, &platform::ObservableBase::changed, this, [this] {
    EasyDebounce::debounce(kDebounceTag, kDebounceMs, [self = QPointer(this)] {
      if (self) QCoro::connect(self->suggestion(self->watchedQuery_.value()), self.data(), [] {});
    });
  });
}

QCoro::Task<> ScoutController::suggestion(QString text) {
  if (text.isEmpty()) co_return;
  const quint64 generation = ++suggestionGeneration_;
  QPointer<ScoutController> self(this);
  QStringList answer;
  try {
    answer = co_await SearchRepository::suggestion(text);
  } catch (...) {
    co_return;  // the list stays as it was
  }
  if (!self || generation != suggestionGeneration_) co_return;
  suggestionList_ = answer;
  suggestionState_ = 1;
  emit suggestionsChanged();
}

QCoro::Task<std::optional<QList<ClassPage>>> ScoutController::getGrid(int pageNum) {
  SearchRequest request{.pageSize = kPageSize, .pageNum = pageNum, .keyWord = AesUtils::encrypt(searchText_)};
  const ClassPageResponse page = co_await SearchRepository::search(std::move(request));
  QList<ClassPage> cards = page.list;
  co_return cards;
}

QCoro::Task<> ScoutController::rest(QString text) {
  searchText_ = text;
  co_await pager_->onLoadRefresh();
}

namespace {
// Held by the service registry, so the words end with the run's services.
struct HotWordStore {
  QStringList words;
};

QStringList& hotWordStore() { return platform::Services::findOrMake<HotWordStore>().words; }
}  // namespace

QCoro::Task<QStringList> HotWords::obtainHotWords() {
  if (hotWordStore().isEmpty()) {
    try {
      const HotWordResponse answer = co_await SearchRepository::hotWords();
      // Another view may have filled them meanwhile.
      if (hotWordStore().isEmpty()) hotWordStore() = answer.hotWords;
    } catch (...) {
      // No chips; the next view asks again.
    }
  }
  // A copy: co_return of a reference would move out of the run's list.
  QStringList words = hotWordStore();
  co_return words;
}

QList<HighlightPiece> highlightKeyword(const QString& text, const QString& query) {
  if (query.isEmpty()) return {HighlightPiece{text, false}};
  const QString lowerText = text.toLower();
  const QString lowerQuery = query.toLower();
  QList<HighlightPiece> pieces;
  qsizetype plainFrom = 0;
  qsizetype at = 0;
  // Lower-casing keeps lengths for the texts the service sends; compare on the original
  // positions only while it does.
  const bool sameLength = lowerText.size() == text.size();
  while (sameLength && at + lowerQuery.size() <= lowerText.size()) {
    if (QStringView(lowerText).mid(at, lowerQuery.size()) == lowerQuery) {
      if (at > plainFrom) pieces << HighlightPiece{text.mid(plainFrom, at - plainFrom), false};
      pieces << HighlightPiece{text.mid(at, query.size()), true};
      at += lowerQuery.size();
      plainFrom = at;
    } else {
      ++at;
    }
  }
  if (plainFrom < text.size()) pieces << HighlightPiece{text.mid(plainFrom), false};
  return pieces;
}
