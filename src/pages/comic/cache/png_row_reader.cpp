/*
 * Decodes a PNG row by row into 32-bit pixels. Construction connects the device, through the
 * unscrambler when asked, to libpng and reads the header, which settles the size, the alpha flag
 * and the conversions to four bytes a pixel. readRow and skipRows then share one position that
 * moves only forward, so going back takes a new reader. A libpng error jumps to the setjmp of the
 * method that made the call and comes out as false; a failed row also clears ok_ for good.
 */
#include "pages/comic/cache/png_row_reader.h"

#include "pages/comic/cache/transport_unscrambler.h"

#include <QIODevice>
#include <QRgb>

#include <png.h>

#include <csetjmp>
#include <optional>

namespace {

constexpr int kPngSignatureBytes = 8;

// What libpng reads from: the device, undone as it streams when scrambled.
struct PngInput {
  QIODevice* device = nullptr;
  std::optional<TransportUnscrambler> unscrambler;
};

// libpng's callbacks run inside its calls: an error leaves through png_longjmp to the
// setjmp of the call that is running, past no object that needs destroying.
void readPngInput(png_structp png, png_bytep data, png_size_t length) {
  auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
  png_size_t done = 0;
  // A device may hand over fewer bytes than asked for, so reading goes on until the request is
  // filled or the device ends or fails.
  while (done < length) {
    const qint64 n = input->device->read(reinterpret_cast<char*>(data) + done, qint64(length - done));
    if (n <= 0) break;
    done += png_size_t(n);
  }
  if (done < length) png_error(png, "short file");
  // Only filled requests get here, so the unscrambler's count stays in step with the place in the
  // stream.
  if (input->unscrambler) input->unscrambler->apply(reinterpret_cast<char*>(data), qsizetype(length));
}

// libpng does not let an error handler return. The 1 makes setjmp return non-zero, which takes the
// failure branch there.
[[noreturn]] void onPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onPngWarning(png_structp, png_const_charp) {}

void premultiplyLine(uchar* line, int width) {
  auto* pixels = reinterpret_cast<QRgb*>(line);
  // With alpha 128 a red of 255 becomes 128; opaque pixels would not change and are left alone.
  for (int x = 0; x < width; ++x)
    if (qAlpha(pixels[x]) != 255) pixels[x] = qPremultiply(pixels[x]);
}

}  // namespace

struct PngRowReader::Png {
  std::unique_ptr<QIODevice> device;
  PngInput input;
  png_structp png = nullptr;
  png_infop info = nullptr;

  // Runs before the members are destroyed, so libpng's structs go while the device and input still
  // exist. `info` is null when construction stopped early.
  ~Png() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Fewer than eight bytes are never a PNG. Scrambling changes byte 0, so a scrambled head has to be
// undone before it is tested.
bool PngRowReader::isPng(const QByteArray& head) {
  return head.size() >= kPngSignatureBytes &&
         png_sig_cmp(reinterpret_cast<png_const_bytep>(head.constData()), 0, kPngSignatureBytes) == 0;
}

PngRowReader::PngRowReader(std::unique_ptr<QIODevice> device, bool unscramble) : png_(std::make_unique<Png>()) {
  png_->device = std::move(device);
  if (!png_->device) return;
  png_->input.device = png_->device.get();
  if (unscramble) png_->input.unscrambler.emplace();
  png_->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
  if (!png_->png) return;
  png_->info = png_create_info_struct(png_->png);
  if (!png_->info) return;
  // libpng keeps this address; it stays good because Png sits on the heap for the reader's whole
  // life.
  png_set_read_fn(png_->png, &png_->input, readPngInput);
  ok_ = readHeader();
  if (ok_) scratch_.resize(qsizetype(size_.width()) * 4);
}

PngRowReader::~PngRowReader() = default;

bool PngRowReader::readHeader() {
  png_structp png = png_->png;
  png_infop info = png_->info;
  if (setjmp(png_jmpbuf(png))) return false;
  png_byte signature[kPngSignatureBytes];
  // Read through the callback so that the unscrambler counts these eight bytes too;
  // png_set_sig_bytes then tells libpng that they are already consumed.
  readPngInput(png, signature, kPngSignatureBytes);
  if (png_sig_cmp(signature, 0, kPngSignatureBytes) != 0) return false;
  png_set_sig_bytes(png, kPngSignatureBytes);
  // The caller weighs the size against its own budget; libpng's default cap would refuse a long strip.
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
  size_ = QSize(int(width), int(height));
  interlaced_ = interlace != PNG_INTERLACE_NONE;
  // size_ and interlaced_ are set by now, so a caller can still tell an interlaced file from an
  // unreadable one.
  if (interlaced_ || size_.isEmpty()) return false;
  // A tRNS chunk makes pixels transparent even where the colour type has no alpha channel.
  const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  alpha_ = (colour & PNG_COLOR_MASK_ALPHA) != 0 || transparency;
  if (depth == 16) png_set_strip_16(png);
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (transparency) png_set_tRNS_to_alpha(png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // QRgb in memory: B, G, R, A on a little-endian machine, A, R, G, B on a big-endian one.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
  png_set_bgr(png);
  if (!alpha_) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
#else
  if (alpha_) {
    png_set_swap_alpha(png);
  } else {
    png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
  }
#endif
  png_read_update_info(png, info);
  // Callers' lines and scratch_ hold width * 4 bytes; a longer row would be written past their
  // end.
  return png_get_rowbytes(png, info) == png_size_t(width) * 4;
}

bool PngRowReader::readRowRaw(uchar* line) {
  png_structp png = png_->png;
  // Set anew for each row, since the jump target made in readHeader is dead once that method has
  // returned.
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_row(png, line, nullptr);
  return true;
}

bool PngRowReader::readRow(uchar* line) {
  if (!ok_ || row_ >= size_.height()) return false;
  if (!readRowRaw(line)) {
    ok_ = false;
    return false;
  }
  ++row_;
  if (alpha_) premultiplyLine(line, size_.width());
  return true;
}

// A PNG row may be coded against the one above it, so even an unwanted row has to be decoded; only
// the premultiplying is saved.
bool PngRowReader::skipRows(int count) {
  for (int i = 0; i < count; ++i) {
    if (!ok_ || row_ >= size_.height()) return false;
    if (!readRowRaw(reinterpret_cast<uchar*>(scratch_.data()))) {
      ok_ = false;
      return false;
    }
    ++row_;
  }
  return true;
}
