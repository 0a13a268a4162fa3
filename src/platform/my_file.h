#pragma once
// A file chosen or made for import: its path and its name (the last path segment).

#include <QString>

struct MyFile {
  QString path;
  QString name;
  // Why the file cannot be imported, when that is known before its import (a text
  // that could not be cut into parts); its chapter then ends failed with it.
  QString failure;

  static MyFile fromPath(const QString& path);

  friend bool operator==(const MyFile&, const MyFile&) = default;
};
