#pragma once
// Speech audio for the listening books: sentences read by espeak-ng (voice
// "cmn") into a WAV in memory, or sine tones of the same layout when speech
// synthesis is off or unavailable.

#include <string>
#include <vector>

namespace sample {

struct SpeechAudio {
  std::string wav;            // RIFF WAV, 16-bit mono PCM
  std::vector<int> startsMs;  // where each sentence starts
  int durationMs = 0;
};

SpeechAudio speak(const std::vector<std::string>& sentences, bool useEspeak);

}  // namespace sample
