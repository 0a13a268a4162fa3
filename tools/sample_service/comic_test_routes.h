#pragma once
// Files on the static host for the comic image cache's tests and benchmarks:
// generated pictures with chosen caching headers, a gate that holds requests
// and counts how many wait at once, a corrupt picture, a truncated answer and a
// picture whose header declares a size far beyond any screen.
//
//   GET /comic/image/<w>x<h>-<seed>[n].png|.jpg  ?maxAge=<s> &etag=0 &enc=1 &type=<content type>
//                                              ("n": noise that does not compress)
//   GET /comic/gate/<name>.png                 held until the gate opens
//   GET /comic/corrupt/<name>.png              bytes that decode as nothing
//   GET /comic/corrupt-once/<name>.png         those bytes the first time, a good picture after
//   GET /comic/truncated/<name>.png            half the declared length, then closed
//   GET /comic/huge/<name>.png                 a PNG header of 100000 x 100000

#include <string>

namespace sample {

class SampleService;

struct GateStats {
  int waiting = 0;     // requests held now
  int maxWaiting = 0;  // most held at once since the gate was made
  int passed = 0;      // requests answered
};

// The gate of one service. Closed at first: requests wait until open().
class ImageGate {
 public:
  virtual ~ImageGate() = default;
  virtual void open() = 0;
  virtual void close() = 0;
  virtual GateStats stats() const = 0;
};
ImageGate& imageGate(SampleService& service);

// The generated picture of a "/comic/image/" name ("800x1200-7.png"), as served
// before scrambling; empty for a name of another form.
std::string comicTestImage(const std::string& name);

// The bytes of "/comic/huge/": a valid PNG header of 100000 x 100000 pixels, no pixels.
std::string comicHugePng();

void installComicTestRoutes(SampleService& service);

}  // namespace sample
