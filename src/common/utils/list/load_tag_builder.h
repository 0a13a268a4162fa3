#pragma once
// The entry at the end of a list that loads the list's next part when it is
// built. Views are built again and again (comment counts and posted comments
// rebuild a reader's pages), so the tag starts one load however often it is
// built; after a failed load it may start again.

#include "common/utils/list/item_builder.h"

#include <QCoro/QCoroTask>

#include <memory>

class ListRefresh;

class LoadTagBuilder final : public ItemBuilder {
 public:
  static constexpr int kPadding = 16;
  static constexpr int kSpinnerSize = 24;
  static constexpr double kSpinnerStroke = 2;

  enum class Phase { idle, loading, done };

  // `listRefresh` outlives the tag's load.
  explicit LoadTagBuilder(ListRefresh* listRefresh) : listRefresh_(listRefresh) {}

  // The "no more" text when the list is at its end; else a spinner, and the
  // next part's load unless this tag has started one already.
  QWidget* builder(QWidget* parent, int index, double screenWidth) override;

  Phase phase() const { return state_->phase; }

 private:
  struct State {
    Phase phase = Phase::idle;
  };
  static QCoro::Task<> load(ListRefresh* listRefresh, std::shared_ptr<State> state);

  ListRefresh* listRefresh_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};
