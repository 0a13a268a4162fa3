/*
 * Keeps one process-wide maker of bridges; without a maker, or when it returns null, create()
 * falls back to the do-nothing bridge, so readers always get one.
 */
#include "pages/text/audio_page_bridge.h"

namespace {
AudioPageBridge::Factory& factory() {
  static AudioPageBridge::Factory made;
  return made;
}
}  // namespace

void AudioPageBridge::setFactory(Factory make) { factory() = std::move(make); }

std::unique_ptr<AudioPageBridge> AudioPageBridge::create(ReadBookController* controller) {
  if (factory()) {
    if (std::unique_ptr<AudioPageBridge> bridge = factory()(controller)) return bridge;
  }
  return std::make_unique<NoAudioPageBridge>();
}
