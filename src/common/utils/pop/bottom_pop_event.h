#pragma once
// The request, sent over the global bus, for a sheet to come up from the bottom
// of a reader: a locked chapter to buy, or the comments of a chapter or of a
// paragraph. A page's host fires it for its page; the pop-up over each reader page
// (and the player page, for purchases) listens, and opens only the requests that
// name its own page's host.

#include <QObject>
#include <QPointer>

#include "common/utils/section/section_md5.h"

#include <QString>

#include <memory>
#include <optional>
#include <variant>

class BookInfoState;
class PageHost;

enum class BottomPopEventType { payLimiting, chapterComment, sectionComment, sectionInfoComment };

// "BottomPopEventType.payLimiting" and so on.
QString toString(BottomPopEventType type);

// A locked chapter of a book. The book is its one shared state, so locks that the
// purchase sheet lifts show wherever the book is shown, and a later sheet prices them so.
struct PurchaseResourcesObject {
  std::shared_ptr<BookInfoState> pb;
  int chapterIndex = 0;  // in pb's chapter list

  // "PurchaseResourcesObject{bookId: 12, chapterIndex: 3}"
  QString toString() const;
};

// Where comments are asked for: a chapter (its own sign) or one of its paragraphs.
// The sign is the one the reader shows, so a count raised here shows there.
struct CommentsObject {
  QString bookId;
  QString chapterId;
  SectionSignPtr sign;

  // "CommentsObject{bookId: 12, chapterId: 7, sign: 12_7_…}"
  QString toString() const;
};

struct BottomPopEvent {
  using Data = std::variant<PurchaseResourcesObject, CommentsObject>;

  BottomPopEventType type = BottomPopEventType::payLimiting;
  Data data;
  QPointer<PageHost> host;  // of the page that asked; none when it has gone

  static BottomPopEvent payLimiting(PageHost* host, PurchaseResourcesObject purchase);
  // For the three comment types.
  static BottomPopEvent comment(PageHost* host, BottomPopEventType type, CommentsObject comments);

  // The payload of its kind, or null when the event carries the other kind.
  const PurchaseResourcesObject* purchase() const { return std::get_if<PurchaseResourcesObject>(&data); }
  const CommentsObject* comments() const { return std::get_if<CommentsObject>(&data); }
  // "BottomPopEvent{type: BottomPopEventType.payLimiting, data: PurchaseResourcesObject{…}}"
  QString toString() const;
};
