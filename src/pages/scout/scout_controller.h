#pragma once
// The search's state for the whole run: the watched query whose pauses ask for
// suggestions, the suggestions, the text of the result search and the paged
// results. Made by the first search page of the run and reused by later ones.

#include "common/extension/new_pull_refresher_ordinary_controller.h"
#include "data/entities/class_page.h"
#include "platform/observable.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

class ScoutController : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 kDebounceMs = 800;
  static constexpr int kPageSize = 10;
  static inline const QString kDebounceTag = QStringLiteral("scout_suggestion");

  explicit ScoutController(QObject* parent = nullptr);
  ~ScoutController() override;

  // The run's controller, made on first use.
  static ScoutController& to();

  // Makes the paging list over getGrid and starts watching the query.
  void onInit();

  platform::Observable<QString>& watchedQuery() { return watchedQuery_; }
  int suggestionState() const { return suggestionState_; }
  void setSuggestionState(int state) { suggestionState_ = state; }
  const QStringList& suggestionList() const { return suggestionList_; }
  const QString& searchText() const { return searchText_; }
  void setSearchText(const QString& text) { searchText_ = text; }
  NewPullListController<ClassPage>* pullRefresherOrdinaryController() const { return pager_; }

  // Asks for the suggestions of `text`; an answer for an earlier text is dropped.
  QCoro::Task<> suggestion(QString text);
  // One page of results for searchText, the keyword sent AES-encrypted.
  QCoro::Task<std::optional<QList<ClassPage>>> getGrid(int pageNum);
  // Searches `text`: page 1 replaces the shown cards when it arrives.
  QCoro::Task<> rest(QString text);

 signals:
  // The update id "suggestions": the suggestion list arrived.
  void suggestionsChanged();

 private:
  platform::Observable<QString> watchedQuery_{QString()};
  int suggestionState_ = 0;
  QStringList suggestionList_;
  QString searchText_;
  NewPullListController<ClassPage>* pager_ = nullptr;
  quint64 suggestionGeneration_ = 0;
  bool initialised_ = false;
};

// The hot words, fetched once per run of the client's services: an answer with
// words fills them, one without leaves them empty so the next view asks again.
class HotWords {
 public:
  static QCoro::Task<QStringList> obtainHotWords();
};

// A piece of a suggestion to draw: red where it matches the query.
struct HighlightPiece {
  QString text;
  bool highlighted = false;
  friend bool operator==(const HighlightPiece&, const HighlightPiece&) = default;
};

// The pieces of `text` with every non-overlapping occurrence of `query` marked,
// compared in lower case, each piece keeping the text's own characters.
QList<HighlightPiece> highlightKeyword(const QString& text, const QString& query);
