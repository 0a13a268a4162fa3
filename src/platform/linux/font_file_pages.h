#pragma once
// The pages of font files that the process has mapped.

namespace platform::linux_fonts {

// Hands back the pages of font files read so far. FreeType maps each font file
// whole, and every glyph it reads maps the pages around it too: a few hundred Han
// glyphs hold megabytes of the CJK faces, while the glyphs drawn are kept as
// pictures in the painter's glyph cache. The pages are reclaimed as memory
// pressure would reclaim them: those only this process maps leave memory, those
// other programs map stay, and a glyph read later reads its page again.
void releaseReadFontPages();

}  // namespace platform::linux_fonts
