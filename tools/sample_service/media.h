#pragma once
// The generated media of the static host: chapter files (page images, PDF
// documents, chapter texts, timed texts, speech audio), covers, banners and
// avatars. Nothing is made when the service starts: each item is made the first
// time it is asked for, with Qt and espeak-ng, and kept for the service's life.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

class QImage;

namespace sample {

struct Book;
struct Chapter;

class MediaStore {
 public:
  using Files = std::map<std::string, std::string>;  // file name -> bytes

  // `diskCache`: a folder where made items are kept between runs and processes
  // ("" keeps them in memory only). Items are the same bytes whoever makes them.
  MediaStore(bool speech, std::string diskCache) : speech_(speech), diskCache_(std::move(diskCache)) {}

  // Every file of a chapter; the files of one chapter are made together.
  std::shared_ptr<const Files> chapterFiles(const Book& book, const Chapter& chapter);
  // A picture below the static root ("covers/<bookId>.jpg", "banners/<name>.jpg",
  // "avatars/<name>.png"); null for any other path.
  std::shared_ptr<const std::string> picture(const std::string& path);

  // How many items have been made so far.
  size_t madeCount() const;

 private:
  struct Entry {
    std::mutex mutex;  // held while the item is made, so that it is made once
    std::shared_ptr<const Files> files;
  };
  template <typename Make>
  std::shared_ptr<const Files> cached(const std::string& key, Make make);
  std::string diskPath(const std::string& key) const;

  bool speech_;
  std::string diskCache_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Entry>> entries_;
  std::atomic<size_t> made_{0};
};

// The file of a picture: "PNG", or "JPEG" at quality 85.
std::string encodedImage(const QImage& image, const char* format);

// The bytes at positions 0, 1024, 2048, … XORed with the build's constant: the
// transport form of a file with encType 1 (applying it twice gives the file back).
std::string scrambled(std::string bytes);

}  // namespace sample
