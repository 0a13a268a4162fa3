#include "platform/linux/font_configuration.h"

#include <fontconfig/fontconfig.h>

#include <mutex>

namespace platform::linux_fonts {

void leaveOutWebFonts() {
  static std::once_flag once;
  std::call_once(once, [] {
    FcConfig* config = FcConfigCreate();
    if (!config) return;
    static const FcChar8 kRules[] =
        "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\"><fontconfig>"
        "<selectfont><rejectfont><glob>*.woff</glob><glob>*.woff2</glob></rejectfont></selectfont>"
        "</fontconfig>";
    // Null: the default configuration file, as fontconfig's own start reads it.
    const bool built = FcConfigParseAndLoad(config, nullptr, FcTrue) &&
                       FcConfigParseAndLoadFromMemory(config, kRules, FcTrue) && FcConfigBuildFonts(config);
    if (built) FcConfigSetCurrent(config);
    FcConfigDestroy(config);  // the current configuration keeps its own reference
  });
}

}  // namespace platform::linux_fonts
