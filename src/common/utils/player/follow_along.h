#pragma once
// The values the handlers publish while a chapter plays: the spoken place
// (IndexChanged), the position and length (PositionData), and the speech
// player's own states.

#include "common/utils/player/latest_value.h"
#include "common/utils/player/media_item.h"

#include <QString>

#include <vector>

// Which piece of the chapter text is being read and how far into it.
struct IndexChanged {
  MediaItem tag;
  int pastQuantity = 0;
  int beginIndex = 0;
  int endIndex = 0;  // exclusive
  QString data;      // the text from beginIndex to endIndex
  int wholeLength = 0;

  // The reading position in the chapter text.
  int offset() const { return beginIndex + pastQuantity; }
  QString toString() const;
};

struct PositionData {
  qint64 positionMs = 0;
  qint64 durationMs = 0;

  friend bool operator==(const PositionData&, const PositionData&) = default;
};

enum class TTsProcessingState { idle, loading, buffering, ready, completed };
enum class TTsPlayerState { playing, pause, stop, completed, error };

QString toString(TTsProcessingState state);  // "TTsProcessingState.ready"
QString toString(TTsPlayerState state);      // "TTsPlayerState.pause"

struct PlayerState {
  bool playing = false;
  TTsProcessingState processingState = TTsProcessingState::idle;
  qint64 positionMs = 0;
};

using PositionDataStream = LatestValue<PositionData>;
using IndexChangedStream = LatestValue<IndexChanged>;

// The follow-along piece of a timed text at `positionMs` of a chapter lasting
// `durationMs`: between the last mark at or before the position and the next one.
struct PositionPageDirectory;
IndexChanged timedTextIndex(const MediaItem& tag, const QString& text, qint64 positionMs, qint64 durationMs,
                            const std::vector<PositionPageDirectory>& marks);
