#pragma once
// The novel's reading modes: paged (cover or curl, one mode object for both) and
// vertical scrolling. A mode makes its converter, its roll and its jump when it
// becomes active, and its view on demand.

#include "common/utils/turn/setting/setting_storage.h"
#include "pages/text/text_reader_context.h"
#include "pages/text/text_to_builder.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class BookFx;
class HorizontallyToWidget;
class JumpTextList;
class JumpTextPage;
class ListTextController;
class TurnController;
class VerticalToBuilder;

namespace platform {
class ScrollController;
}  // namespace platform

class TextDirection {
 public:
  virtual ~TextDirection() = default;
  // Makes the converter (converted at once), roll and jump; answers the converter.
  virtual TextToBuilder* init() = 0;
  // The mode's view; it restores the saved place once it first shows entries.
  virtual QWidget* builder(QWidget* parent) = 0;
  virtual void dispose() = 0;
  // Listen from the place shown.
  virtual void tuneIn() = 0;
  // A key's move: a page forward or back, as a side tap turns it (the scroll mode
  // scrolls a screen less a line); with `line`, a line (in the scroll mode only).
  virtual void step(bool forward, bool line) = 0;
};

class HorizontallyBuilder final : public TextDirection {
 public:
  explicit HorizontallyBuilder(TextReaderContext context);
  ~HorizontallyBuilder() override;

  TextToBuilder* init() override;
  QWidget* builder(QWidget* parent) override;
  void dispose() override;
  void tuneIn() override;
  void step(bool forward, bool line) override;

  // Cover or curl: the view swaps its turn without leaving the page.
  void setTurnWay(TurnPagesWay way);
  // Makes the page at percent of the current chapter current before its view is built.
  void land(double percent);
  TurnController* turnController() const { return turnController_.get(); }
  HorizontallyToWidget* toBuilder() const { return toBuilder_.get(); }
  BookFx* bookFx() const;

 private:
  TextReaderContext context_;
  std::unique_ptr<TurnController> turnController_;
  std::unique_ptr<HorizontallyToWidget> toBuilder_;
  std::unique_ptr<JumpTextPage> jump_;
  QPointer<QWidget> view_;
};

class VerticalBuilder final : public TextDirection {
 public:
  explicit VerticalBuilder(TextReaderContext context);
  ~VerticalBuilder() override;

  TextToBuilder* init() override;
  QWidget* builder(QWidget* parent) override;
  void dispose() override;
  void tuneIn() override;
  void step(bool forward, bool line) override;

  ListTextController* listController() const { return listController_.get(); }
  platform::ScrollController* scrollController() const { return scrollController_.get(); }
  VerticalToBuilder* toBuilder() const { return toBuilder_.get(); }

 private:
  TextReaderContext context_;
  std::unique_ptr<platform::ScrollController> scrollController_;
  std::unique_ptr<ListTextController> listController_;
  std::unique_ptr<VerticalToBuilder> toBuilder_;
  std::unique_ptr<JumpTextList> jump_;
  QPointer<QWidget> view_;
};

// Holds the modes by turn way (cover and curl the paged mode, scroll the scroll mode) and
// hands every announced cache change to the active mode's converter.
class TextDirectionManager : public QObject {
  Q_OBJECT

 public:
  explicit TextDirectionManager(TextReaderContext context, QObject* parent = nullptr);
  ~TextDirectionManager() override;

  bool ifNeedChange(TurnPagesWay way) const { return direction(way) != activeDirection_; }
  // Disposes the active mode and makes the mode of `way` active.
  void changed(TurnPagesWay way);
  QWidget* builder(QWidget* parent);
  // Takes the pages and chapters to lay out afresh from the cache; what it answers
  // is what the entries shown point at, kept until the new entries replace them.
  using TakeShown = std::function<TextToBuilder::Retired()>;
  // Lays the current chapter out again at `fontSize`. Only then are the shown pages
  // taken: at the size in use the entries keep showing them.
  void reFontSize(double fontSize, const TakeShown& takeShown);
  // Lays the current chapter out again at `size`, at the same share of it; `takeShown` as above.
  void resize(QSizeF size, const TakeShown& takeShown);
  void tuneIn();
  void step(bool forward, bool line);

  TextDirection* activeDirection() const { return activeDirection_; }
  TextToBuilder* toBuilder() const { return toBuilder_; }
  HorizontallyBuilder* paged() const { return paged_.get(); }
  VerticalBuilder* vertical() const { return vertical_.get(); }

 private:
  TextDirection* direction(TurnPagesWay way) const;
  // Lays the current chapter out again after `changeMetrics`, back at the share of it shown.
  void relayAtSameShare(const std::function<void()>& changeMetrics, TextToBuilder::Retired shown);

  TextReaderContext context_;
  std::unique_ptr<HorizontallyBuilder> paged_;
  std::unique_ptr<VerticalBuilder> vertical_;
  TextDirection* activeDirection_ = nullptr;
  TextToBuilder* toBuilder_ = nullptr;
};
