#pragma once
// The scroll mode's body: every entry one line high, lines and titles painted
// from their records, the few other entries (comment tiles, the load tag) and
// the comment bubbles of commented paragraphs built as widgets while they are
// near the view.

#include "platform/scrollable.h"

#include <QPointer>

#include <QPointF>

#include <map>
#include <vector>

class AudioPageBridge;
class BodyEntitys;
class CommentBubble;
class ListTextController;
class PageHost;
class TextCacheItem;
class TextSelection;
struct BodyDecoration;
struct PageIndexChanged;
template <typename T>
class DataCache;

namespace platform {
class ScrollController;
}  // namespace platform

class ContentListWidget : public platform::Scrollable {
  Q_OBJECT

 public:
  static constexpr double kBottomSpace = 50;
  static constexpr double kCacheExtent = 20;

  ContentListWidget(BodyEntitys* body, const BodyDecoration* decoration, platform::ScrollController* scrollController,
                    AudioPageBridge* bridge, PageHost* pageHost, DataCache<TextCacheItem>* cache,
                    ListTextController* listController, QWidget* parent);
  TextSelection* selection() const { return selection_; }
  ~ContentListWidget() override;

  // The comment bubbles built, on every line near the view.
  std::vector<CommentBubble*> bubbles() const;

 protected:
  void layoutContent() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void dropRows();
  double rowHeight() const;
  // Makes the bubbles of line entry `index` once, and places them for the row at `top`.
  void placeBubbles(int index, double top);

  BodyEntitys* body_;
  const BodyDecoration* decoration_;
  QPointer<platform::ScrollController> scrollController_;
  DataCache<TextCacheItem>* cache_;
  PageHost* host_;
  std::map<int, QPointer<QWidget>> built_;
  struct PlacedBubble {
    QPointer<CommentBubble> button;
    QPointF at;  // in its row
  };
  // By entry; a line without bubbles keeps an empty list, so that it is measured once.
  std::map<int, std::vector<PlacedBubble>> bubbles_;
  // What the last entry (the load tag, "no more" after the last chapter) asks beyond a
  // line: it stands whole under the text. Measured when built.
  double tailExtra_ = 0;
  TextSelection* selection_;
};
