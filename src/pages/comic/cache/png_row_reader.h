#pragma once
// Reads a PNG file's rows from the top down with libpng, keeping its place between
// calls: the rows of a tall strip are inflated once, one after another, and a band
// is ready as soon as its rows have passed, where Qt's reader decodes all of the
// file for any part of it. Rows come as 32-bit pixels in QImage's own order: RGB32,
// or ARGB32_Premultiplied when the file has alpha. Interlaced files have no usable
// row order and are not read.

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <memory>

class QIODevice;

class PngRowReader {
 public:
  // Whether the bytes begin with the PNG signature.
  static bool isPng(const QByteArray& head);

  // Reads from the device's current position; `unscramble` undoes the transport
  // form (the bytes at every multiple of 1024 XORed) as it reads.
  PngRowReader(std::unique_ptr<QIODevice> device, bool unscramble);
  ~PngRowReader();
  PngRowReader(const PngRowReader&) = delete;
  PngRowReader& operator=(const PngRowReader&) = delete;

  // False when the header was not a readable, non-interlaced PNG's, or a row failed.
  bool ok() const { return ok_; }
  bool interlaced() const { return interlaced_; }
  QSize size() const { return size_; }
  QImage::Format format() const { return alpha_ ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32; }

  // The next row into `line` (size().width() pixels); false on a corrupt or short file.
  bool readRow(uchar* line);
  // Rows passed over: inflated, and written into a line of this reader's own.
  bool skipRows(int count);

 private:
  struct Png;
  bool readHeader();
  bool readRowRaw(uchar* line);

  std::unique_ptr<Png> png_;
  QSize size_;
  bool alpha_ = false;
  bool interlaced_ = false;
  bool ok_ = false;
  int row_ = 0;
  QByteArray scratch_;
};
