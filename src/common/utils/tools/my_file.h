#pragma once
// A file chosen or made for import: its path and its name (the last path segment).

#include <QString>

struct MyFile {
  QString path;
  QString name;

  static MyFile fromPath(const QString& path);

  friend bool operator==(const MyFile&, const MyFile&) = default;
};
