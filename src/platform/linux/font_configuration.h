#pragma once
// The font configuration of the process, set before anything reads the fonts.

namespace platform::linux_fonts {

// Builds fontconfig's configuration as it would itself, but leaving out web font
// files (WOFF, WOFF2): FreeType unpacks such a file whole into memory each time it
// opens it, some 30 ms for the icon font's WOFF2, whose TTF the same package
// installs beside it. Call it before the font database is first filled; later
// calls do nothing.
void leaveOutWebFonts();

}  // namespace platform::linux_fonts
