/*
 * Decides how often positions are reported, which addresses are playable, and that players are Qt
 * ones.
 */
#include "platform/audio_player.h"

#include "platform/qt_audio_player.h"

#include <algorithm>

namespace platform {

int AudioPlayer::positionIntervalMs(std::optional<qint64> durationMs) {
  // A 40000 ms track gives 50 ms; an 8000 ms one gives 10, raised to 16 below.
  const qint64 every = durationMs && *durationMs > 0 ? *durationMs / 800 : 200;
  return static_cast<int>(std::clamp<qint64>(every, 16, 200));
}

bool AudioPlayer::acceptsUrl(const QUrl& url) {
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("file")) return url.isLocalFile() && !url.toLocalFile().isEmpty();
  return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

std::unique_ptr<AudioPlayer> makeAudioPlayer() { return std::make_unique<QtAudioPlayer>(); }

}  // namespace platform
