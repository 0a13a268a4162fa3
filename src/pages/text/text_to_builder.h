#pragma once
// The converters of the novel modes: they turn the chapter cache into the
// mode's entry list when a change is announced.

#include "common/utils/list/body_entitys.h"
#include "common/utils/list/refresh_type.h"
#include "pages/text/text_reader_context.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class Paragraphs;
class Roll;
class TextCacheItem;
class TurnController;

// A chapter is laid out off the interface thread, on a copy of its text and
// signs; the pages then move into the cache item and the entries are made on
// the interface thread. Changes are converted one after another, in the order
// they were announced, each for the item that was current when it was
// announced; one whose chapter has left the cache meanwhile is dropped.
class TextToBuilder : public QObject {
  Q_OBJECT

 public:
  using Pages = std::vector<std::unique_ptr<Paragraphs>>;
  // What the entries and views shown may still point at once a re-layout has
  // begun: the chapters' old pages and the chapters dropped from the cache.
  struct Retired {
    Retired();
    Retired(Retired&&) noexcept;
    Retired& operator=(Retired&&) noexcept;
    ~Retired();
    std::vector<std::unique_ptr<TextCacheItem>> items;
    Pages pages;
  };
  // Lays a chapter out; runs on a worker thread and touches nothing but its item.
  using LayoutJob = std::function<Pages(TextCacheItem& item)>;

  TextToBuilder(TextReaderContext context, Roll* roll, QObject* parent = nullptr);
  ~TextToBuilder() override;

  BodyEntitys body;
  const TextReaderContext& context() const { return context_; }

  void refresh(LoadChapterState state);
  // A full refresh of the cache's item as it is (a new font size), freeing
  // `shown` behind the views it drops. Until the new entries are in, the views
  // hold still (`relaying`), so that the page read stays on screen rather
  // than a blank frame.
  void relayout(bool toStart, Retired shown);
  // The views hold still from now until every conversion is done; to be called
  // before the metrics the shown pages are painted with change.
  void holdViews();
  // The entries of the cache's item at its index, laid out here and now.
  std::vector<BodyEntitys::Entry> conver2Builder();
  // No conversion is waiting or running.
  bool idle() const { return !running_ && queue_.empty(); }
  // The entries of a finished conversion are going in: `converted` follows at once.
  bool applying() const { return applying_; }
  // Runs once, when the next full conversion is in the list but not yet told
  // to the views: a place set here is the first the views build.
  void beforeNextShown(std::function<void()> land) { beforeShown_ = std::move(land); }
  // Frees what entries or views may still point at: on a worker, once the
  // views dropped before this call (deleted later) have gone.
  void retire(Retired retired);

 signals:
  // A conversion (or an in-place rebuild) is done and the roll knows the new total.
  void converted(LoadChapterState state);
  // A re-layout began (the views stop painting) or every conversion is done.
  void relaying(bool on);

 protected:
  // The layout of `item` with the body's metrics as they are now.
  virtual LayoutJob layoutJob(const TextCacheItem& item) = 0;
  // The entries of `item`, whose pages are in place.
  virtual std::vector<BodyEntitys::Entry> entriesOf(TextCacheItem& item) = 0;

  TextReaderContext context_;
  Roll* roll_;

 private:
  struct Pending {
    LoadChapterState state;
    TextCacheItem* item;  // the cache's item at its index when the change was announced
  };
  void next();
  bool inCache(const TextCacheItem* item) const;
  QCoro::Task<> convert(Pending pending);
  void apply(LoadChapterState state, TextCacheItem* item, std::vector<BodyEntitys::Entry> entries);

  std::deque<Pending> queue_;
  bool relaying_ = false;
  bool running_ = false;
  bool applying_ = false;
  std::function<void()> beforeShown_;
};

// Paged modes: the chapter laid out at the page size, one entry per page.
class HorizontallyToWidget final : public TextToBuilder {
  Q_OBJECT

 public:
  HorizontallyToWidget(TextReaderContext context, TurnController* turnController, QObject* parent = nullptr);

  // The page-turn engine's page change: saves the place, moves the percent and the current chapter.
  void itemChanged(int index);
  // (index - start) / (count - 1) × 100; a chapter of one page is read through.
  static double pagePercent(int index, int start, int count);

 protected:
  LayoutJob layoutJob(const TextCacheItem& item) override;
  std::vector<BodyEntitys::Entry> entriesOf(TextCacheItem& item) override;

 private:
  TurnController* turnController_;
};

// Scroll mode: every chapter one block of lines below the one before.
class VerticalToBuilder final : public TextToBuilder {
  Q_OBJECT

 public:
  using TextToBuilder::TextToBuilder;

 protected:
  LayoutJob layoutJob(const TextCacheItem& item) override;
  std::vector<BodyEntitys::Entry> entriesOf(TextCacheItem& item) override;
};
