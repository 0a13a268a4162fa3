#pragma once
// The converters of the novel modes: they turn the chapter cache into the
// mode's entry list when a change is announced.

#include "common/utils/list/body_entitys.h"
#include "common/utils/list/refresh_type.h"
#include "pages/text/text_reader_context.h"

#include <QObject>

class Roll;
class TurnController;

class TextToBuilder : public QObject {
  Q_OBJECT

 public:
  TextToBuilder(TextReaderContext context, Roll* roll, QObject* parent = nullptr);

  BodyEntitys body;
  const TextReaderContext& context() const { return context_; }

  void refresh(LoadChapterState state);
  // The entries of the cache's item at its index.
  virtual std::vector<BodyEntitys::Entry> conver2Builder() = 0;

 signals:
  // A conversion (or an in-place rebuild) is done and the roll knows the new total.
  void converted(LoadChapterState state);

 protected:
  TextReaderContext context_;
  Roll* roll_;
};

// Paged modes: the chapter laid out at the page size, one entry per page.
class HorizontallyToWidget final : public TextToBuilder {
  Q_OBJECT

 public:
  HorizontallyToWidget(TextReaderContext context, TurnController* turnController, QObject* parent = nullptr);

  std::vector<BodyEntitys::Entry> conver2Builder() override;
  // The page-turn engine's page change: saves the place, moves the percent and the current chapter.
  void itemChanged(int index);
  // (index - start) / (count - 1) × 100; a chapter of one page is read through.
  static double pagePercent(int index, int start, int count);

 private:
  TurnController* turnController_;
};

// Scroll mode: every chapter one block of lines below the one before.
class VerticalToBuilder final : public TextToBuilder {
  Q_OBJECT

 public:
  using TextToBuilder::TextToBuilder;
  std::vector<BodyEntitys::Entry> conver2Builder() override;
};
