#pragma once
// Paragraph and chapter signs: the subject ids of chapter and paragraph
// comments. Every client derives the same signs from the same text.

#include "common/utils/section/insertion_ordered_map.h"

#include <QString>
#include <QStringView>

#include <memory>

// One paragraph's or one chapter's sign and its comment count. Shared between
// the sign table and the laid-out paragraphs, so that a count set in one place
// shows everywhere.
struct SectionSign {
  QString sign;
  int num = 0;
};
using SectionSignPtr = std::shared_ptr<SectionSign>;

// The signs of one chapter text.
struct SectionSignCaches {
  // One record per distinct sign text: the pieces in text order, the chapter's
  // sign last. A later piece with the same text replaces the earlier record.
  InsertionOrderedMap<QString, SectionSignPtr> signMapping;
  // Offset just past a piece's last non-blank unit (UTF-16) -> its sign, keys
  // ascending, then -1 -> the chapter's sign.
  InsertionOrderedMap<int, SectionSignPtr> indexMapping;

  // The sign under offset, or nullptr when no paragraph ends there.
  SectionSignPtr signAt(int offset) const;
};

class SectionMd5Utils {
 public:
  static constexpr int kChapterKey = -1;

  static SectionSignCaches getSectionSig(QStringView text, const QString& bookId, const QString& chapterId);
  static QString getChapterSing(const QString& bookId, const QString& chapterId);
  static SectionSignPtr initChapter(const QString& bookId, const QString& chapterId);
};
