#pragma once
// The laid-out chapter: pages (Paragraphs), the paragraphs or paragraph parts
// on them (Section) and their lines (Line). Records hold offsets into the
// chapter text of their cache item, never copies of it.

#include "common/utils/section/section_md5.h"
#include "common/utils/turn/text/text_style.h"

#include <QPointF>
#include <QString>

#include <memory>
#include <optional>
#include <span>
#include <vector>

class TextCacheItem;
class Section;
class Paragraphs;
struct TextSpan;

// Anything of the reader that shows a range of the chapter text; -1 when it
// shows none.
class CharacterOffset {
 public:
  virtual ~CharacterOffset() = default;
  virtual int charBeginOffset() const = 0;
  virtual int charEndOffset() const = 0;
};

// A styled range of one line's text, positions within Line::data.
struct InLineStyle {
  enum Type { underline = 1, background = 2 };

  int start = 0;
  int end = 0;  // exclusive
  int type = underline;

  QString toString() const;
  friend bool operator==(const InLineStyle&, const InLineStyle&) = default;
};

class Line : public CharacterOffset {
 public:
  // full: ends a paragraph and fills the page width but for less than this.
  static constexpr double kFullSlack = 20;

  Line(Section* section, QPointF begin, QPointF end, bool hardBreak, int charBeginOffset, int charEndOffset,
       bool full = false);
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  Section* section;
  QPointF begin;  // (left, top), page coordinates
  QPointF end;    // (left + width, bottom)
  bool full;
  bool hardBreak;
  std::vector<InLineStyle> inLineStyle;   // the user's underlines
  std::vector<InLineStyle> readingStyle;  // the follow-along highlight

  int charBeginOffset() const override { return charBeginOffset_; }
  int charEndOffset() const override { return charEndOffset_; }

  // The chapter text the line shows; taken only when the line is drawn.
  QString data() const;
  // Span style of the line: inherits the page style; a full line has no letter
  // spacing so that it does not overflow the page.
  TextStyle buidStyle() const;
  // The line's spans; a commented paragraph's last line ends with its bubble.
  std::vector<TextSpan> buildSpan() const;

  virtual QString toString() const;

 private:
  int charBeginOffset_;
  int charEndOffset_;
};

// The single line of the comment section, which holds the chapter-end
// comments tile.
class CommentsLine final : public Line {
 public:
  static constexpr double kDefaultHeight = 50;

  explicit CommentsLine(Section* section, double higth = kDefaultHeight);

  double higth;
};

// A paragraph, or the part of one that lies on one page.
class Section : public CharacterOffset {
 public:
  explicit Section(Paragraphs* paragraphs, QPointF begin = {}, QPointF end = {});
  Section(const Section&) = delete;
  Section& operator=(const Section&) = delete;

  Paragraphs* paragraphs;
  QPointF begin;  // first line's (left, top)
  QPointF end;    // last line's (right, bottom); page size when it goes on; (-1, -1) for comments
  std::vector<std::unique_ptr<Line>> lines;
  bool complete = false;  // the paragraph's hard break lies here
  SectionSignPtr sign;    // nullptr: none

  int charBeginOffset() const override;
  int charEndOffset() const override;

  // The first section with begin.y < y < end.y.
  static Section* findSection(const std::vector<std::unique_ptr<Section>>& sections, double y);

  QString toString() const;
};

// One page; in the scroll mode one chapter block.
class Paragraphs : public CharacterOffset {
 public:
  Paragraphs(TextCacheItem* cacheItem, double top);
  Paragraphs(const Paragraphs&) = delete;
  Paragraphs& operator=(const Paragraphs&) = delete;

  double top;
  double bottom = 0;
  std::vector<std::unique_ptr<Section>> sections;
  TextCacheItem* cacheItem;

  int charBeginOffset() const override;
  int charEndOffset() const override;
  // Every line of every section, in order.
  std::vector<Line*> lines() const;

  // The first page with top < y and (bottom, or y) < its bottom.
  static Paragraphs* findParagraphs(std::span<Paragraphs* const> pages, double y,
                                    std::optional<double> bottom = std::nullopt);
  // The sections a selection from start to end touches, in order.
  static std::vector<Section*> findSectionsBySelect(std::span<Paragraphs* const> pages, QPointF start, QPointF end);

  QString toString() const;
};

// Raw pointers to owned pages, as the lookups take them.
std::vector<Paragraphs*> pagePointers(const std::vector<std::unique_ptr<Paragraphs>>& pages);
