/*
 * Checks that leaving out web fonts removes the .woff and .woff2 files of the icon family from
 * fontconfig's listing while an ordinary font file of it, and the text family, remain.
 */
#include "platform/linux/font_configuration.h"

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <QString>
#include <QStringList>

namespace {

// The files fontconfig offers for a family.
QStringList filesOf(const char* family) {
  QStringList files;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
  // A null configuration means fontconfig's current one. The strings read below belong to the
  // returned set, so they are copied before it is destroyed.
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
      files << QString::fromUtf8(reinterpret_cast<const char*>(file));
  }
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return files;
}

TEST(FontConfiguration, TheIconFontIsOfferedOnlyAsAFontFileNotAsAWebFont) {
  platform::linux_fonts::leaveOutWebFonts();
  const QStringList files = filesOf("Material Icons");
  // An empty list would pass the loop below without checking anything.
  ASSERT_FALSE(files.isEmpty()) << "the icon font must stay available";
  for (const QString& file : files) {
    EXPECT_FALSE(file.endsWith(QStringLiteral(".woff")) || file.endsWith(QStringLiteral(".woff2")))
        << file.toStdString();
  }
  // The text fonts stay as they were.
  EXPECT_FALSE(filesOf("Noto Sans CJK SC").isEmpty());
}

}  // namespace
