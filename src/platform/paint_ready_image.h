#pragma once
// Decoded pictures are handed to the interface thread in a form the raster
// painter draws as it is: a picture in another form (non-premultiplied alpha,
// a palette, 16 bits a channel) is converted for every paint, on the interface
// thread, in the middle of a frame.

#include <QImage>

namespace platform {

// `image` as opaque or premultiplied 32-bit, as it has alpha; as it is when it is
// already so, or 8-bit grey. Call it where the picture is decoded, off the
// interface thread.
QImage paintReady(QImage image);

}  // namespace platform
