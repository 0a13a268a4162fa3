#pragma once
// Where a downloaded or imported chapter keeps its files, and the one check that
// a file named by stored or served data lies inside that folder. It fails closed:
// a folder that cannot be computed holds no file.

#include <QString>

class ChapterFolder {
 public:
  // Downloads/import/<book>/<chapter> for an imported book, Downloads/comic/<book>/<chapter>
  // for a download; "" when an id is no safe segment or Downloads cannot be made.
  static QString of(const QString& bookId, const QString& chapterId);

  // Whether `path` names an existing file strictly below `folder`, both taken as
  // canonical paths (links resolved, so that one inside cannot point out). Refused:
  // an empty folder, a folder or file that does not exist, and any path that
  // steps up with "..".
  static bool holds(const QString& folder, const QString& path);
};
