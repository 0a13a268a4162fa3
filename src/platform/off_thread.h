#pragma once
// Runs work on the global pool and hands its result back moved. Awaiting a
// QFuture<T> itself copies the result out of the future's store, which for a
// parsed answer of megabytes or a long chapter's paragraph signs is a deep copy
// made on the interface thread, the very cost the work was sent away to spare.
//
//   OffThread<Parsed> parsing([bytes] { return parse(bytes); });
//   co_await parsing.finished();
//   Parsed parsed = parsing.take();
//
// Kept a plain object and awaited as a named one on purpose: the compiler of
// this platform destroys some temporaries of a co_await expression twice.

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <optional>
#include <utility>

template <typename Result>
class OffThread {
 public:
  template <typename Work>
  explicit OffThread(Work work)
      : slot_(std::make_shared<std::optional<Result>>()),
        done_(QtConcurrent::run([work = std::move(work), slot = slot_]() mutable { slot->emplace(work()); })) {}

  QFuture<void>& finished() { return done_; }

  // Once finished: the work's result, moved out.
  Result take() { return std::move(**slot_); }

 private:
  std::shared_ptr<std::optional<Result>> slot_;
  QFuture<void> done_;
};
