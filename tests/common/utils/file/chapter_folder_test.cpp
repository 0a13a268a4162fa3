// The one check that a chapter's file lies inside its folder, against real files:
// links out, steps up, prefixes that only look alike, and folders not computed.

#include "common/utils/file/chapter_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Makes the parent folders first, since opening a QFile for writing creates the file but not the
// path to it. A failed ASSERT_TRUE leaves this helper alone; the calling test carries on.
void touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("page");
}

TEST(ChapterFolder, HoldsOnlyExistingFilesBelowItsCanonicalPath) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString root = dir.path();
  const QString chapter = root + QStringLiteral("/comic/1001/100101");
  touch(chapter + QStringLiteral("/p01.png"));
  touch(chapter + QStringLiteral("/deeper/p02.png"));
  touch(root + QStringLiteral("/comic/1001/1001010/p01.png"));  // the prefix trick: /a/b against /a/bc
  touch(root + QStringLiteral("/comic/1001/100102/p01.png"));
  touch(root + QStringLiteral("/secret.txt"));
  // By its name out.png lies in the chapter, but it leads to secret.txt above it, so comparing the
  // text of the paths would wrongly accept it.
  ASSERT_TRUE(QFile::link(root + QStringLiteral("/secret.txt"), chapter + QStringLiteral("/out.png")));
  // The counterpart: a link is not refused for being one, as long as its target lies in the
  // folder.
  ASSERT_TRUE(QFile::link(chapter + QStringLiteral("/p01.png"), chapter + QStringLiteral("/same.png")));
  // The folder itself reached through a link: both sides resolve alike.
  ASSERT_TRUE(QFile::link(chapter, root + QStringLiteral("/linked")));

  struct Case {
    const char* name;
    QString folder;
    QString path;
    bool held;
  };
  // A path with a step up is refused even when it returns: chapter/../100101/p01.png names the
  // same file as the first row, yet is not held. A missing file is not held either, so true also
  // means that the file exists. The folder does not hold itself, and a folder not computed holds
  // nothing, not even a relative path.
  const Case cases[] = {
      {"a file of the folder", chapter, chapter + "/p01.png", true},
      {"a file further down", chapter, chapter + "/deeper/p02.png", true},
      {"a link to a file of the folder", chapter, chapter + "/same.png", true},
      {"the folder named through a link", root + "/linked", chapter + "/p01.png", true},
      {"a link pointing out", chapter, chapter + "/out.png", false},
      {"a step up that comes back in", chapter, chapter + "/../100101/p01.png", false},
      {"a step up into another chapter", chapter, chapter + "/../100102/p01.png", false},
      {"a folder whose name only begins alike", chapter, root + "/comic/1001/1001010/p01.png", false},
      {"a missing file", chapter, chapter + "/gone.png", false},
      {"a missing folder", root + "/comic/1001/100199", root + "/comic/1001/100199/p01.png", false},
      {"the folder itself", chapter, chapter, false},
      {"a folder not computed", QString(), chapter + "/p01.png", false},
      {"a folder not computed and a relative path", QString(), QStringLiteral("p01.png"), false},
      {"no path", chapter, QString(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(ChapterFolder::holds(c.folder, c.path), c.held) << c.name;
}

TEST(ChapterFolder, IsUnderDownloadsByKindOfBookAndNotComputedForUnsafeIds) {
  // The downloads folder differs by user and platform, so the expected paths are built from the
  // same Qt lookup.
  const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  EXPECT_EQ(ChapterFolder::of(QStringLiteral("1001"), QStringLiteral("100101")),
            downloads + QStringLiteral("/comic/1001/100101"));
  // The ids choose the branch: 1001 goes below comic, i_book_7 below import.
  EXPECT_EQ(ChapterFolder::of(QStringLiteral("i_book_7"), QStringLiteral("i_chapter_0_1")),
            downloads + QStringLiteral("/import/i_book_7/i_chapter_0_1"));
  // Each of these would change the depth of the path: comic/1001/.. is comic itself, a/b adds a
  // level, and an empty id leaves the book's own folder. The result is an empty path, which
  // holds() refuses as a folder.
  for (const QString& unsafe : {QStringLiteral(".."), QStringLiteral("a/b"), QString()})
    EXPECT_TRUE(ChapterFolder::of(QStringLiteral("1001"), unsafe).isEmpty()) << unsafe.toStdString();
}

}  // namespace
