/*
 * Takes the name from the path text alone: "/a/b.txt" gives "b.txt", and a path ending in a slash
 * gives an empty name.
 */
#include "platform/my_file.h"

#include <QFileInfo>

MyFile MyFile::fromPath(const QString& path) { return {path, QFileInfo(path).fileName()}; }
