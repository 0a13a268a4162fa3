#pragma once
// The entries of comic chapters in a mode's entry list: page images (one per
// entry, or two side by side), PDF pages, and the spreads that pair either with
// the chapter's comment tile.

#include "common/utils/list/item_builder.h"
#include "common/utils/list/locked_chapter_face.h"
#include "data/entities/obtaining_resources.h"

#include <QString>

#include <functional>
#include <memory>
#include <variant>

class MonitorViewport;
class MyCacheManager;
class PdfDocumentWrap;
class PagePicture;

// Where the views of comic entries get what they share.
struct ComicEntryContext {
  MyCacheManager* cache = nullptr;  // the comic image cache (the program's one when null)
  QString chapterFolder;            // of the chapter built: downloaded files must lie inside it, "" refuses them
};

class ImageVerticalBuilder final : public ItemBuilder {
 public:
  ImageVerticalBuilder(int chapterIndex, MonitorViewport* monitor, ObtainingResourcesResponse file, QString keyPrefix,
                       bool last, ComicEntryContext context)
      : chapterIndex(chapterIndex),
        monitor(monitor),
        file(std::move(file)),
        keyPrefix(std::move(keyPrefix)),
        last(last),
        context(std::move(context)) {}

  QWidget* builder(QWidget* parent, int index, double screenWidth) override;

  int chapterIndex;
  MonitorViewport* monitor;
  ObtainingResourcesResponse file;
  QString keyPrefix;
  bool last;
  ComicEntryContext context;
};

class ImageHorizontallyBuilder : public ItemBuilder {
 public:
  ImageHorizontallyBuilder(QString keyPrefix, ObtainingResourcesResponse file, ComicEntryContext context)
      : keyPrefix(std::move(keyPrefix)), file(std::move(file)), context(std::move(context)) {}

  QWidget* builder(QWidget* parent, int index, double screenWidth) override;
  // The view of one file in a page of the gallery.
  static PagePicture* pageOf(const ObtainingResourcesResponse& file, const QString& keyPrefix, int index,
                             const ComicEntryContext& context, QWidget* parent);

  QString keyPrefix;
  ObtainingResourcesResponse file;
  ComicEntryContext context;
};

// One element of a spread: a file or page number, or the chapter's comment tile.
using ComicPairImage = std::variant<ObtainingResourcesResponse, std::shared_ptr<ItemBuilder>>;
using ComicPairPage = std::variant<int, std::shared_ptr<ItemBuilder>>;

class ImageHorizontallyTwoBuilder final : public ItemBuilder {
 public:
  ImageHorizontallyTwoBuilder(QString keyPrefix, std::vector<ComicPairImage> pair, ComicEntryContext context)
      : keyPrefix(std::move(keyPrefix)), pair(std::move(pair)), context(std::move(context)) {}

  // A row: the pair's first element on the left.
  QWidget* builder(QWidget* parent, int index, double screenWidth) override;

  QString keyPrefix;
  std::vector<ComicPairImage> pair;
  ComicEntryContext context;
};

class PdfVerticalBuilder final : public ItemBuilder {
 public:
  PdfVerticalBuilder(int chapterIndex, MonitorViewport* monitor, std::shared_ptr<PdfDocumentWrap> document, int page,
                     bool last)
      : chapterIndex(chapterIndex), monitor(monitor), document(std::move(document)), page(page), last(last) {}

  QWidget* builder(QWidget* parent, int index, double screenWidth) override;

  int chapterIndex;
  MonitorViewport* monitor;
  std::shared_ptr<PdfDocumentWrap> document;
  int page;  // 1-based
  bool last;
};

class PdfHorizontallyBuilder : public ItemBuilder {
 public:
  PdfHorizontallyBuilder(std::shared_ptr<PdfDocumentWrap> document, int page)
      : document(std::move(document)), page(page) {}

  QWidget* builder(QWidget* parent, int index, double screenWidth) override;
  QWidget* build(int pageNumber, QWidget* parent) const;

  std::shared_ptr<PdfDocumentWrap> document;
  int page;
};

class PdfHorizontallyTwoBuilder final : public ItemBuilder {
 public:
  PdfHorizontallyTwoBuilder(std::shared_ptr<PdfDocumentWrap> document, std::vector<ComicPairPage> pair)
      : document(std::move(document)), pair(std::move(pair)) {}

  QWidget* builder(QWidget* parent, int index, double screenWidth) override;

  std::shared_ptr<PdfDocumentWrap> document;
  std::vector<ComicPairPage> pair;
};

// A chapter refused without its files: the locked face, whose button offers the
// chapter's purchase (or the sign-in, for a chapter refused until the user signs
// in). In the vertical list it counts as the chapter's last entry, so that
// scrolling onto it makes the chapter current (which raises the sheet, or opens
// the sign-in).
class LockedChapterBuilder final : public ItemBuilder {
 public:
  static constexpr int kVerticalHeight = 400;

  LockedChapterBuilder(int chapterIndex, MonitorViewport* monitor, LockedChapterFace::Ask ask,
                       std::function<void(int)> action)
      : chapterIndex(chapterIndex), monitor(monitor), ask(ask), action(std::move(action)) {}

  QWidget* builder(QWidget* parent, int index, double screenWidth) override;

  int chapterIndex;
  MonitorViewport* monitor;  // the vertical list's; none in the paged modes
  LockedChapterFace::Ask ask;
  std::function<void(int)> action;  // the face's button, with the chapter index
};
