#pragma once
// The full-screen search page of one opening: a bar with the field, and a body
// that shows suggestions (or the hot words) while typing and the paged results
// once the search is submitted. Its state lives in the run's ScoutController.

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include "common/widgets/notifying_widget.h"

class FutuerIconButton;
class NewPullOrdinaryRefreshWidget;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class ScoutController;
class TapLabel;

class ComicSearchPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSuggestionRowHeight = 40;
  static constexpr double kResultAspectRatio = 0.75;

  explicit ComicSearchPage(ScoutController& controller, QWidget* parent = nullptr);

  // Opens a new search page over the page that holds `context`.
  static void open(QWidget* context);

  QLineEdit* field() const { return field_; }
  bool showsResults() const;
  bool showsHotWords() const;
  // The rows of the suggestion list and the chips of the hot words now shown.
  QList<QWidget*> suggestionRows() const;
  QList<TapLabel*> hotWordChips() const;
  NewPullOrdinaryRefreshWidget* results() const { return results_; }

  // Shows the results and searches the field's text; answers once page 1 is in.
  QCoro::Task<> showResults();
  void buildSuggestions();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* buildBar();
  void showSuggestionList();
  void fillSuggestionRows();
  void showHotWords();
  void fillHotWords(const QStringList& words);
  void choose(const QString& text);
  void close();

  ScoutController& controller_;
  NotifyingWidget<QLineEdit>* field_ = nullptr;
  FutuerIconButton* searchButton_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QStackedWidget* suggestions_ = nullptr;
  QWidget* suggestionList_ = nullptr;
  QVBoxLayout* suggestionRows_ = nullptr;
  QWidget* hotWords_ = nullptr;
  NewPullOrdinaryRefreshWidget* results_ = nullptr;
  quint64 hotWordRequest_ = 0;
  QStringList shownHotWords_;
  bool focusedOnce_ = false;
};
