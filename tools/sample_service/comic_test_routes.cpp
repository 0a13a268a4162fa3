/*
 * Serves generated pictures, held requests and broken answers on the static host of a sample
 * service. A picture follows from its name alone: the name is parsed, drawn as bands or noise and
 * encoded, so a caller of comicTestImage() gets the served picture without a request. Each service
 * has one gate, found by its address in a shared registry, in which handler threads wait until
 * another thread opens it. The 100000 x 100000 PNG is written chunk by chunk, with no image of
 * that size in memory.
 */
#include "comic_test_routes.h"

#include "file_caching.h"
#include "media.h"
#include "sample_service.h"

#include <QImage>
#include <QPainter>

#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace sample {
namespace {

// One mutex guards the flag, the counts and the answered names, since handlers for several
// requests can run at once.
class Gate final : public ImageGate {
 public:
  void open() override {
    std::lock_guard lock(mutex_);
    // Set under the lock, so that a request between its check of the flag and its sleep cannot
    // miss the wake-up.
    open_ = true;
    changed_.notify_all();
  }
  void close() override {
    std::lock_guard lock(mutex_);
    open_ = false;
  }
  GateStats stats() const override {
    std::lock_guard lock(mutex_);
    return stats_;
  }
  // Holds the calling request until the gate opens; a gate left closed lets it
  // go after 20 s so that the service can stop.
  void pass() {
    std::unique_lock lock(mutex_);
    ++stats_.waiting;
    stats_.maxWaiting = std::max(stats_.maxWaiting, stats_.waiting);
    // The predicate lets a request through at once when the gate is open already, and puts it back
    // to sleep after a spurious wake-up. A time-out counts as passed too.
    changed_.wait_for(lock, std::chrono::seconds(20), [this] { return open_; });
    --stats_.waiting;
    ++stats_.passed;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  GateStats stats_;

 public:
  // Names of "/comic/corrupt-once/" answered already.
  bool firstAnswerOf(const std::string& name) {
    std::lock_guard lock(mutex_);
    // Check and record are one step under the lock, so two simultaneous requests for a name cannot
    // both be the first.
    return answered_.insert(name).second;
  }

 private:
  std::set<std::string> answered_;
};

std::mutex& registryMutex() {
  static std::mutex m;
  return m;
}
std::map<SampleService*, std::unique_ptr<Gate>>& registry() {
  static std::map<SampleService*, std::unique_ptr<Gate>> gates;
  return gates;
}
// Makes the gate on first use. The registry lock is released before a caller waits in pass(), and
// the unique_ptr keeps the gate at one address while the map grows.
Gate& gateOf(SampleService& service) {
  std::lock_guard lock(registryMutex());
  auto& slot = registry()[&service];
  if (!slot) slot = std::make_unique<Gate>();
  return *slot;
}

// Horizontal bands of colours picked from the seed, 64 pixels high, so that a
// test can tell rows apart and a wrong byte shows.
QImage bands(int width, int height, int seed) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter p(&image);
  for (int top = 0, band = 0; top < height; top += 64, ++band) {
    // Seed 1, band 0 gives v = 7919 and the colour (139, 101, 29).
    const int v = seed * 7919 + band * 104729;
    p.fillRect(0, top, width, 64, QColor((v * 37) & 255, (v * 59 + 80) & 255, (v * 83 + 160) & 255));
  }
  p.fillRect(width / 4, height / 4, width / 2, height / 8, Qt::white);
  return image;
}

uint32_t crc32(const unsigned char* data, size_t length) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    // The mask is all ones when the low bit is set and zero otherwise, which applies the
    // polynomial without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void putBig(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// The length counts the data alone, while the CRC covers the type and the data. `type` must have
// four characters.
void chunk(std::string& out, const char* type, const std::string& data) {
  putBig(out, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  putBig(out, crc32(reinterpret_cast<const unsigned char*>(body.data()), body.size()));
}

}  // namespace

std::string comicHugePng() {
  std::string out("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  putBig(ihdr, 100000);
  putBig(ihdr, 100000);
  // The length is passed because the bytes include zeros, at which a C string would end.
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);
  chunk(out, "IHDR", ihdr);
  chunk(out, "IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
  chunk(out, "IEND", "");
  return out;
}

namespace {

std::string lastSegment(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string corruptPng() {
  std::string bytes("\x89PNG\r\n\x1a\n", 8);
  bytes += std::string(4000, '\x13');
  return bytes;
}

}  // namespace

ImageGate& imageGate(SampleService& service) { return gateOf(service); }

std::string comicTestImage(const std::string& name) {
  // "<w>x<h>-<seed>[n].<png|jpg>"
  int w = 0, h = 0, seed = 0, used = 0;
  // "800x1200-7.png" sets `used` to 10 and leaves ".png"; %n is not counted in the result, hence
  // 3.
  if (std::sscanf(name.c_str(), "%5dx%5d-%9d%n", &w, &h, &seed, &used) != 3) return {};
  std::string rest = name.substr(static_cast<size_t>(used));
  const bool noise = rest.rfind("n.", 0) == 0;
  if (noise) rest = rest.substr(1);
  if (rest != ".png" && rest != ".jpg") return {};
  // Widened before multiplying, since 99999 x 99999 does not fit an int.
  if (w < 1 || h < 1 || static_cast<long long>(w) * h > 40'000'000) return {};
  QImage image = bands(w, h, seed);
  if (noise) {
    // Noise does not compress: a picture whose file is about 3 bytes a pixel.
    uint32_t state = static_cast<uint32_t>(seed) * 2654435761u + 1;
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < w; ++x) {
        state = state * 1664525u + 1013904223u;
        row[x] = 0xFF000000u | (state >> 8);
      }
    }
  }
  return encodedImage(image, rest == ".png" ? "PNG" : "JPEG");
}

void installComicTestRoutes(SampleService& service) {
  service.onStatic("GET", "/comic/image/*", [](const httplib::Request& req, httplib::Response& res) {
    const std::string name = lastSegment(req.path);
    std::string bytes = comicTestImage(name);
    if (bytes.empty()) {
      res.status = 404;
      return;
    }
    if (req.get_param_value("enc") == "1") bytes = scrambled(std::move(bytes));
    CachingHeaders headers;
    if (req.has_param("maxAge")) headers.maxAgeSeconds = std::stoi(req.get_param_value("maxAge"));
    headers.entityTag = req.get_param_value("etag") != "0";
    const std::string type = req.has_param("type")    ? req.get_param_value("type")
                             : name.ends_with(".png") ? "image/png"
                                                      : "image/jpeg";
    answerCachedFile(req, res, bytes, type, headers);
  });

  service.onStatic("GET", "/comic/gate/*", [&service](const httplib::Request&, httplib::Response& res) {
    Gate& gate = gateOf(service);
    gate.pass();
    static const std::string picture = encodedImage(bands(40, 60, 1), "PNG");
    res.set_content(picture, "image/png");
  });

  service.onStatic("GET", "/comic/corrupt/*",
                   [](const httplib::Request&, httplib::Response& res) { res.set_content(corruptPng(), "image/png"); });

  service.onStatic("GET", "/comic/corrupt-once/*", [&service](const httplib::Request& req, httplib::Response& res) {
    if (gateOf(service).firstAnswerOf(lastSegment(req.path))) {
      res.set_content(corruptPng(), "image/png");
    } else {
      res.set_content(encodedImage(bands(200, 300, 5), "PNG"), "image/png");
    }
  });

  service.onStatic("GET", "/comic/truncated/*", [](const httplib::Request&, httplib::Response& res) {
    auto bytes = std::make_shared<std::string>(encodedImage(bands(200, 300, 3), "PNG"));
    // The provider runs after this handler has returned, so it shares ownership of the bytes.
    res.set_content_provider(bytes->size(), "image/png", [bytes](size_t offset, size_t, httplib::DataSink& sink) {
      if (offset >= bytes->size() / 2) return false;  // drop the connection
      // For a 1000-byte file the first call sends 500 bytes; the next, at offset 500, ends the
      // connection short of the announced 1000.
      sink.write(bytes->data() + offset, bytes->size() / 2 - offset);
      return true;
    });
  });

  service.onStatic("GET", "/comic/huge/*", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(comicHugePng(), "image/png");
  });
}

}  // namespace sample
