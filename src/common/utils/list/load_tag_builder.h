#pragma once
// The entry at the end of a list that loads the list's next part when it is
// built. Views are built again and again (comment counts and posted comments
// rebuild a reader's pages), so the tag starts one load however often it is
// built. After a failed load it either asks again when it is next built, or,
// for the readers, shows the network-error face and asks again only when the
// user presses its retry: a list that is not rebuilt must not spin forever.

#include "common/utils/list/item_builder.h"
#include "platform/observable.h"

#include <QCoro/QCoroTask>

#include <memory>

class ListRefresh;
class QVBoxLayout;
class QWidget;

class LoadTagBuilder final : public ItemBuilder {
 public:
  static constexpr int kPadding = 16;
  static constexpr int kSpinnerSize = 24;
  static constexpr double kSpinnerStroke = 2;
  static constexpr int kErrorSpacing = 8;

  enum class Phase { idle, loading, failed, done };
  enum class OnFailure { askWhenBuiltAgain, offerRetry };

  // `listRefresh` outlives the tag's load.
  explicit LoadTagBuilder(ListRefresh* listRefresh, OnFailure onFailure = OnFailure::askWhenBuiltAgain)
      : state_(std::make_shared<State>(listRefresh, onFailure)) {}

  // The "no more" text when the list is at its end; else a spinner, and the
  // next part's load unless this tag has started one already; after a failure
  // with a retry offered, the network-error face.
  QWidget* builder(QWidget* parent, int index, double screenWidth) override;

  Phase phase() const { return state_->phase.value(); }
  // The retry's action: loads the next part again unless a load is under way.
  void retry();

 private:
  // Shared with the load under way and the views built, which may outlive the tag.
  struct State {
    State(ListRefresh* listRefresh, OnFailure onFailure) : listRefresh(listRefresh), onFailure(onFailure) {}
    ListRefresh* listRefresh;
    OnFailure onFailure;
    platform::Observable<Phase> phase{Phase::idle};
  };
  static void start(const std::shared_ptr<State>& state);
  static void addFailableFaces(QVBoxLayout* layout, QWidget* box, const std::shared_ptr<State>& state);
  static QCoro::Task<> load(std::shared_ptr<State> state);

  std::shared_ptr<State> state_;
};
