#pragma once
// Draws one page of the paged modes from its records: the lines, a comment
// bubble after every commented paragraph and, on the chapter's last page, the
// chapter-end comments tile. It follows the spoken paragraph.

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include "common/utils/section/section_md5.h"

class AudioPageBridge;
class PageHost;
class Line;
class Paragraphs;
class TextCacheItem;
class TextSelection;
class TurnController;
struct BodyDecoration;
struct PageIndexChanged;

// The round count after a commented paragraph; opens the paragraph's comments.
class CommentBubble : public QAbstractButton {
  Q_OBJECT

 public:
  // A tap opens the paragraph's comments through `host`.
  CommentBubble(QString bookId, QString chapterId, SectionSignPtr sign, PageHost* host, QWidget* parent);
  QString label() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString bookId_;
  QString chapterId_;
  SectionSignPtr sign_;
  QPointer<PageHost> host_;
};

class ContentTextWidget : public QWidget {
  Q_OBJECT

 public:
  ContentTextWidget(Paragraphs* page, TurnController* turnController, const BodyDecoration* decoration,
                    AudioPageBridge* bridge, PageHost* pageHost, QWidget* parent);

  Paragraphs* page() const { return page_; }
  TextSelection* selection() const { return selection_; }
  // The bubbles and tile are made again (new counts).
  void rebuildControls();
  // The follow-along highlight: `section`'s lines, every other line of every page cleared.
  static void highlight(const std::vector<Paragraphs*>& pages, const PageIndexChanged& event);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  Paragraphs* page_;
  QPointer<TurnController> turnController_;
  const BodyDecoration* decoration_;
  QPointer<AudioPageBridge> bridge_;
  PageHost* host_;
  std::vector<QWidget*> controls_;
  TextSelection* selection_;
};
