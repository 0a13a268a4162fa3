#pragma once
// One chosen file becoming the files and rows of one imported chapter, by the
// file's ending: a text part, an EPUB's page images, a PDF with its cover, an
// audio file. Runs on the import worker; the chosen file is only read.

#include "pages/download/worker/handle_progress.h"
#include "platform/disk.h"

#include <QString>

#include <functional>
#include <memory>

class QPdfDocument;

// Thrown by a checkpoint when the job was cancelled or the worker is stopping.
struct ImportCancelled {};

class ImportFile {
 public:
  // Called between files, pages and copy chunks; throws ImportCancelled.
  using Checkpoint = std::function<void()>;

  // What it makes is written through `disk`, which outlives the importer.
  ImportFile(QString sourcePath, LocalChatper& chapter, HandleProgress& progress, Checkpoint checkpoint,
             platform::Disk& disk);
  virtual ~ImportFile() = default;

  // Imports the source; throws on any error.
  virtual void import() = 0;

 protected:
  // basePath/bookId/chapterId, made with its parents.
  QString chapterFolder() const;
  // basePath/bookId.
  QString bookFolder() const;
  // Copies the source to `destination` in chunks, checking between them.
  qint64 copySource(const QString& destination) const;
  LocalResources makeRow(const QString& fileName, qint64 sort, qint64 size, qint64 mediaType) const;

  QString sourcePath_;
  QString fileName_;
  LocalChatper& chapter_;
  HandleProgress& progress_;
  Checkpoint checkpoint_;
  platform::Disk& disk_;
};

class ImportTXT final : public ImportFile {
 public:
  using ImportFile::ImportFile;
  void import() override;
};

class ImportAUDIO final : public ImportFile {
 public:
  using ImportFile::ImportFile;
  void import() override;
};

class ImportPDF final : public ImportFile {
 public:
  using ImportFile::ImportFile;
  // Fails with its reason when the copy cannot be opened or has no page.
  void import() override;
  // Renders the first page on paper to basePath/bookId/cover.png; "" when it cannot.
  QString obCover(QPdfDocument& document, const QString& coverPath) const;
};

class ImportEpub final : public ImportFile {
 public:
  // The reason of an EPUB from which no page image comes.
  static constexpr char kNoPageImage[] = "未找到可导入的图片";

  using ImportFile::ImportFile;
  void import() override;
};

class ImportFileFactory {
 public:
  // The importer for the path's ending (compared exactly), or none.
  static std::unique_ptr<ImportFile> createImportFile(const QString& sourcePath, LocalChatper& chapter,
                                                      HandleProgress& progress, ImportFile::Checkpoint checkpoint,
                                                      platform::Disk& disk);
};
