#pragma once
// The jumps of the two novel modes: by page in the paged modes, by scroll offset
// in the scroll mode. Both also move to a character of the chapter text.

#include "common/utils/list/list_text_controller.h"
#include "common/utils/panel/jump.h"
#include "common/utils/turn/base/turn_controller.h"

#include <QPointer>

#include <functional>
#include <optional>

class BodyEntitys;
class PanelControl;
class ReadController;
class TextCacheItem;
template <typename T>
class DataCache;

// What both jumps read: the reader, its cache, its panel and the mode's entries.
struct JumpTextContext {
  ReadController* controller = nullptr;
  DataCache<TextCacheItem>* cache = nullptr;
  PanelControl* panelControl = nullptr;
  BodyEntitys* body = nullptr;

  // The first entry from the start whose character range holds `offset`; -1 when none.
  int findCharacter(int offset) const;
  // (i × 100 + 100) / n over the body's length n.
  void showEntryPercent(int entry) const;
};

class JumpTextPage final : public Jump, public JumpCharacter {
 public:
  JumpTextPage(JumpTextContext context, TurnController* turnController)
      : context_(context), turnController_(turnController) {}

  void jumpTo(double percent) override;
  // The paged modes turn only by their page view.
  void jumpToPixelOrPage(int, double) override {}
  bool ifUnderWay() const override;
  void jumpToCharacter(int offset) override;
  // As jumpTo, for pages that are not shown yet: only the current page moves,
  // so that the view first builds the pages around the one it lands on.
  void land(double percent);

 private:
  // The page of the current chapter at percent; none without pages.
  std::optional<int> positionOf(double percent) const;

  JumpTextContext context_;
  QPointer<TurnController> turnController_;
};

class JumpTextList final : public Jump, public JumpCharacter {
 public:
  JumpTextList(JumpTextContext context, ListTextController* listController, std::function<double()> lineHeight)
      : context_(context), listController_(listController), lineHeight_(std::move(lineHeight)) {}

  void jumpTo(double percent) override;
  void jumpToPixelOrPage(int direction, double distance) override;
  bool ifUnderWay() const override;
  void jumpToCharacter(int offset) override;

 private:
  JumpTextContext context_;
  QPointer<ListTextController> listController_;
  std::function<double()> lineHeight_;
};
