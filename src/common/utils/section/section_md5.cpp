#include "common/utils/section/section_md5.h"

#include "common/utils/section/md5_utils.h"
#include "common/utils/section/white_space.h"

#include <vector>

SectionSignPtr SectionSignCaches::signAt(int offset) const {
  const SectionSignPtr* found = indexMapping.find(offset);
  return found ? *found : nullptr;
}

QString SectionMd5Utils::getChapterSing(const QString& bookId, const QString& chapterId) {
  return bookId + u'_' + chapterId;
}

SectionSignPtr SectionMd5Utils::initChapter(const QString& bookId, const QString& chapterId) {
  return std::make_shared<SectionSign>(SectionSign{getChapterSing(bookId, chapterId), 0});
}

SectionSignCaches SectionMd5Utils::getSectionSig(QStringView text, const QString& bookId, const QString& chapterId) {
  // Only U+000A cuts: a carriage return stays in its piece and is trimmed away.
  std::vector<qsizetype> ends;
  for (qsizetype i = 0; i < text.size(); ++i)
    if (text[i] == u'\n') ends.push_back(i);
  if (!ends.empty() && ends.back() != text.size()) ends.push_back(text.size());

  SectionSignCaches caches;
  caches.signMapping.reserve(ends.size() + 1);
  caches.indexMapping.reserve(ends.size() + 1);
  const QString prefix = getChapterSing(bookId, chapterId) + u'_';
  qsizetype start = 0;
  for (qsizetype end : ends) {
    const QStringView piece = text.sliced(start, end - start);
    auto sign = std::make_shared<SectionSign>(SectionSign{prefix + Md5Utils::md5(WhiteSpace::trimmed(piece)), 0});
    const int key = int(WhiteSpace::trimmedEnd(text, start, end));
    caches.signMapping.insert(sign->sign, sign);
    caches.indexMapping.insert(key, std::move(sign));
    start = end + 1;
  }
  SectionSignPtr chapter = initChapter(bookId, chapterId);
  caches.signMapping.insert(chapter->sign, chapter);
  caches.indexMapping.insert(kChapterKey, std::move(chapter));
  return caches;
}
