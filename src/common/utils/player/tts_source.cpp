/*
 * Keeps a partition number, counted from 1, over the list of boundaries and takes the current
 * piece of text from the two boundaries around it.
 */
#include "common/utils/player/tts_source.h"

#include "common/utils/player/tts_formatter.h"

#include <algorithm>

TTsSource::TTsSource(int startOffset, QString text, int maxLength, MediaItem mediaItem)
    : mediaItem_(std::move(mediaItem)),
      text_(std::move(text)),
      maxLength_(maxLength),
      boundaries_(TtsFormatter::prase(text_, maxLength)),
      startOffset_(std::clamp(startOffset, 0, static_cast<int>(text_.size()))) {
  setPartitionIndex(startOffset_);
}

int TTsSource::partitionBegin() const { return boundaries_[static_cast<size_t>(partitionIndex_ - 1)]; }

int TTsSource::partitionEnd() const { return boundaries_[static_cast<size_t>(partitionIndex_)]; }

QString TTsSource::partition() const { return text_.mid(partitionBegin(), partitionEnd() - partitionBegin()); }

// With boundaries 0, 3, 7, 9 an offset of 3 picks partition 2, from 3 to 7, while 9 changes
// nothing.
void TTsSource::setPartitionIndex(int offset) {
  for (size_t i = 1; i < boundaries_.size(); ++i) {
    if (boundaries_[i] > offset) {
      partitionIndex_ = static_cast<int>(i);
      return;
    }
  }
}
