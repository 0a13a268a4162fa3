/*
 * Maps a loosely typed play item to a MediaItem; a missing key becomes an empty text.
 */
#include "common/utils/player/media_item.h"

MediaItem mapToMediaItem(const QVariantMap& item) {
  auto text = [&](const char* key) { return item.value(QLatin1String(key)).toString(); };
  MediaItem media;
  media.id = text("chapterId");
  media.title = text("chapterName");
  media.album = text("bookName");
  media.artist = text("author");
  media.artUri = QUrl(text("bookCover"));
  media.playable = true;
  media.extras = {{QStringLiteral("bookCover"), text("bookCover")},
                  {QStringLiteral("bookId"), text("bookId")},
                  {QStringLiteral("bookType"), text("bookType")}};
  // Without "data" in the play item the key stays out of the extras; when present, its value is
  // kept as it is, not converted to text.
  if (item.contains(QStringLiteral("data")))
    media.extras.insert(QStringLiteral("data"), item.value(QStringLiteral("data")));
  return media;
}
