/*
 * Turns a list of sentences into one WAV in memory and notes where each begins. speak gathers the
 * samples of all sentences in one buffer, from espeak-ng through the collect callback or from
 * generated tones, and wavOf puts the header before them at the end. The espeak path holds the
 * mutex from setup to the last sentence, because the sample rate and the sink pointer are shared
 * by the whole process. A failed setup is remembered, so later calls go straight to the tones.
 */
#include "speech.h"

#include <espeak-ng/speak_lib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <numbers>

namespace sample {
namespace {

// espeak-ng keeps global state: one synthesis at a time, set up once per process.
std::mutex g_espeakMutex;
int g_sampleRate = 0;  // 0 not tried, -1 unavailable
std::vector<int16_t>* g_sink = nullptr;

// espeak-ng passes a null wav at the end of a synthesis, hence the test; returning 0 tells it to
// go on.
int collect(short* wav, int count, espeak_EVENT*) {
  if (wav && count > 0 && g_sink) g_sink->insert(g_sink->end(), wav, wav + count);
  return 0;
}

bool espeakReady() {
  if (g_sampleRate == 0) {
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    g_sampleRate = rate > 0 && espeak_SetVoiceByName("cmn") == EE_OK ? rate : -1;
    if (g_sampleRate > 0) espeak_SetSynthCallback(collect);
  }
  return g_sampleRate > 0;
}

void appendSilence(std::vector<int16_t>& pcm, int rate, int ms) { pcm.insert(pcm.end(), size_t(rate) * ms / 1000, 0); }

void appendTone(std::vector<int16_t>& pcm, int rate, int ms, double hz) {
  const size_t n = size_t(rate) * ms / 1000;
  for (size_t i = 0; i < n; ++i) {
    // Fades in and out over 50 ms to avoid clicks: at 16000 Hz that is 800 samples, so sample 400
    // has half the volume.
    const double fade = std::min(1.0, std::min(i, n - i) / (rate * 0.05));
    pcm.push_back(static_cast<int16_t>(8000 * fade * std::sin(2 * std::numbers::pi * hz * i / rate)));
  }
}

void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

std::string wavOf(const std::vector<int16_t>& pcm, int rate) {
  const uint32_t bytes = static_cast<uint32_t>(pcm.size() * 2);
  std::string out = "RIFF";
  // The RIFF size leaves out its own field and the tag before it: 44 header bytes less 8, plus the
  // samples.
  put32(out, 36 + bytes);
  out += "WAVEfmt ";
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, static_cast<uint32_t>(rate));
  put32(out, static_cast<uint32_t>(rate) * 2);
  put16(out, 2);
  put16(out, 16);
  out += "data";
  put32(out, bytes);
  for (int16_t s : pcm) put16(out, static_cast<uint16_t>(s));
  return out;
}

}  // namespace

SpeechAudio speak(const std::vector<std::string>& sentences, bool useEspeak) {
  std::vector<int16_t> pcm;
  SpeechAudio audio;
  int rate = 16000;
  std::unique_lock lock(g_espeakMutex);
  if (useEspeak && espeakReady()) {
    rate = g_sampleRate;
    g_sink = &pcm;
    for (const std::string& s : sentences) {
      // Taken before the sentence adds samples, so the pause after a sentence counts towards that
      // sentence.
      audio.startsMs.push_back(static_cast<int>(pcm.size() * 1000 / size_t(rate)));
      espeak_Synth(s.c_str(), s.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
      espeak_Synchronize();
      appendSilence(pcm, rate, 300);
    }
    g_sink = nullptr;
  } else {
    // The tones touch no shared state, so other callers need not wait for them.
    lock.unlock();
    for (size_t i = 0; i < sentences.size(); ++i) {
      audio.startsMs.push_back(static_cast<int>(pcm.size() * 1000 / size_t(rate)));
      // With the pause each sentence lasts 3 s, so starts are 0, 3000, 6000; the pitch climbs from
      // 330 to 530 Hz and repeats after six.
      appendTone(pcm, rate, 2500, 330.0 + 40.0 * static_cast<double>(i % 6));
      appendSilence(pcm, rate, 500);
    }
  }
  audio.durationMs = static_cast<int>(pcm.size() * 1000 / size_t(rate));
  audio.wav = wavOf(pcm, rate);
  return audio;
}

}  // namespace sample
