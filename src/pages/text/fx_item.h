#pragma once
// One page of the paged modes: the page's text inside the body padding on the
// reader's background, with "k/n" at the top right and the chapter name at the
// top left.

#include <QWidget>

#include "pages/text/text_reader_context.h"

class ContentTextWidget;
class QPainter;
class Paragraphs;
class TextCacheItem;
class TurnController;

class FxItem : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCaptionTop = 10;
  static constexpr int kCaptionSide = 20;
  static constexpr int kNameWidth = 150;

  FxItem(TextReaderContext context, TurnController* turnController, Paragraphs* page, int pageNumber, int pageCount,
         TextCacheItem* cacheItem, QWidget* parent);

  // The captions over a page or the scroll list: `right` at the top right, the chapter name at the top left.
  static void paintCaptions(QPainter& painter, int width, const QString& right, const QString& name);
  // The chapter name the captions show: none while a bar above the page names the chapter.
  static QString captionName(const TextReaderContext& context, const QString& name);
  // The reader's background over the whole of `box`, opaque even for a
  // translucent stored colour: views that paint it skip what lies beneath.
  static void paintGround(QPainter& painter, const QRect& box, const QColor& color);

  QColor background() const;
  QString pageText() const;
  QString chapterName() const;
  ContentTextWidget* text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  TextReaderContext context_;
  int pageNumber_;
  int pageCount_;
  QString chapterName_;
  ContentTextWidget* text_;
};
