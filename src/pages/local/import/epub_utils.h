#pragma once
// Reads an EPUB's page images in reading order: the package document ("vol.opf"
// at the archive's root, else the first rootfile that META-INF/container.xml
// names, as the standard lays an EPUB out), its manifest and spine, and the
// "img" elements of each page document. Limits on the archive's entries and
// their expanded sizes keep a hostile archive from filling memory or the disk.

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

class EpubError : public std::runtime_error {
 public:
  explicit EpubError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

class EpubArchive {
 public:
  static constexpr qint64 kMaxEntries = 20000;
  static constexpr qint64 kMaxEntrySize = 64LL << 20;  // one expanded entry
  static constexpr qint64 kMaxTotalSize = 1LL << 30;   // every entry together

  // EpubError when the file is no readable ZIP archive or passes the limits.
  explicit EpubArchive(const QString& path);
  ~EpubArchive();
  EpubArchive(const EpubArchive&) = delete;
  EpubArchive& operator=(const EpubArchive&) = delete;

  bool contains(const QString& entry) const;
  // The entry's expanded bytes; EpubError when it is missing, damaged or too large.
  QByteArray read(const QString& entry) const;
  qint64 sizeOf(const QString& entry) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class EpubUtils {
 public:
  // The package document's entry; "" when the archive has none.
  static QString packageDocument(const EpubArchive& archive);
  // The entry paths of the page images, in reading order (an image referred to
  // twice comes twice); empty without a package document. `checkpoint` runs
  // between pages.
  static QList<QString> readEpubImages(const EpubArchive& archive, const std::function<void()>& checkpoint = {});
};
