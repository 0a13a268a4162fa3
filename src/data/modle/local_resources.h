#pragma once
// One stored file of a chapter (table "local_resources").

#include "data/modle/base_model.h"

struct ObtainingResourcesResponse;

class LocalResources : public BaseModel<LocalResources> {
 public:
  static constexpr char kTableName[] = "local_resources";

  std::optional<qint64> id;
  std::optional<QString> chapterId;
  std::optional<QString> bookId;
  std::optional<QString> fileName;  // inside the chapter's folder
  std::optional<qint64> sort;
  std::optional<qint64> size;
  std::optional<qint64> mediaType;  // 0 image, 1 text, 2 audio, 3 PDF
  std::optional<qint64> width;
  std::optional<qint64> encType;  // 1: the stored bytes are scrambled
  std::optional<qint64> height;
  std::optional<qint64> createTime;

  static constexpr auto fields() {
    return std::tuple{column("id", &LocalResources::id),
                      column("chapter_id", &LocalResources::chapterId),
                      column("book_id", &LocalResources::bookId),
                      column("file_name", &LocalResources::fileName),
                      column("sort", &LocalResources::sort),
                      column("size", &LocalResources::size),
                      column("media_type", &LocalResources::mediaType),
                      column("enc_type", &LocalResources::encType),
                      column("width", &LocalResources::width),
                      column("height", &LocalResources::height),
                      column("create_time", &LocalResources::createTime)};
  }

  // The file as a chapter file of the server, marked local, its url the path of
  // the file in `dir` (the chapter's folder); an empty width or height becomes 0.
  ObtainingResourcesResponse convert2Remote(const QString& dir) const;
};
