/*
 * Turns a stored file row into the server's file record, pointing at the local copy.
 */
#include "data/modle/local_resources.h"

#include "data/entities/obtaining_resources.h"

#include <QDir>

ObtainingResourcesResponse LocalResources::convert2Remote(const QString& dir) const {
  ObtainingResourcesResponse file;
  // filePath() just joins the names, without looking at the disk: "a/b" and "1.jpg" give
  // "a/b/1.jpg".
  file.url = QDir(dir).filePath(fileName.value_or(QString()));
  file.fileName = fileName;
  file.sort = sort;
  file.size = size;
  file.mediaType = mediaType;
  file.encType = encType;
  file.width = width.value_or(0);
  file.height = height.value_or(0);
  file.ifDownloaded = true;
  return file;
}
