/*
 * Builds the request for a chapter's files together with a description of the screen they are
 * meant for, and decodes the list of files that comes back. global() finds the window or screen to
 * measure, ofView() turns its physical size into logical pixels, and toJson() writes the measures
 * as texts with fixed decimals. The record is then nested in the resources request.
 */
#include "data/entities/obtaining_resources.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "data/entities/wire/json_reader.h"
#include "data/entities/wire/json_writer.h"

namespace {

// The number becomes a JSON string, not a JSON number, and an unset value becomes null. The 'f'
// format rules out exponents and keeps trailing zeros: 1280 with one decimal gives "1280.0", and a
// ratio of 1.5 with two gives "1.50".
wire::Json fixed(const std::optional<double>& value, int decimals) {
  if (!value) return wire::Json();
  return wire::Json(QString::number(*value, 'f', decimals).toStdString());
}

}  // namespace

// Takes physical pixels and divides by the ratio: 1920 x 1080 at 1.5 gives 1280 x 720 logical
// pixels.
ScreenParamsVo ScreenParamsVo::ofView(QSizeF physicalSize, double devicePixelRatio) {
  ScreenParamsVo screen;
  // A zero, negative or NaN ratio fails the test and counts as 1, which keeps the divisions below
  // meaningful.
  const double ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
  screen.logicalWidth = physicalSize.width() / ratio;
  screen.logicalHeight = physicalSize.height() / ratio;
  screen.devicePixelRatio = ratio;
  screen.imageFormat = QStringLiteral("webp");
  screen.thumbnail = false;
  return screen;
}

// Measures afresh at each call, so a resized window or one moved to another screen shows up in the
// next request. The first visible main window wins, then the primary screen. Without a GUI
// application the cast gives null and neither is asked for.
ScreenParamsVo ScreenParamsVo::global() {
  // The client has one main window; pop-ups and tool tips are not views of it.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
      if (window->isVisible() && window->type() == Qt::Window) {
        const double ratio = window->devicePixelRatio();
        // Qt reports window sizes in logical pixels, while ofView() expects physical ones. The
        // size is multiplied here and divided again there: 1280 x 720 at 1.5 goes in as 1920 x
        // 1080.
        return ofView(QSizeF(window->size()) * ratio, ratio);
      }
    }
    // Reached before the main window is shown; the whole screen then stands in for the view.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      const double ratio = screen->devicePixelRatio();
      return ofView(QSizeF(screen->size()) * ratio, ratio);
    }
  }
  return ofView(QSizeF(), 1.0);
}

wire::Json ScreenParamsVo::toJson() const {
  return wire::Writer()
      .value("logicalWidth", fixed(logicalWidth, 1))
      .value("logicalHeight", fixed(logicalHeight, 1))
      .value("devicePixelRatio", fixed(devicePixelRatio, 2))
      .null("displayRatio")
      .boolean("thumbnail", thumbnail)
      .text("imageFormat", imageFormat)
      .take();
}

// An unset autoPurchases is sent as 0 rather than null, so the server always gets a number for it.
wire::Json ObtainingResourcesRequest::toJson() const {
  return wire::Writer()
      .text("bookId", bookId)
      .text("chapterId", chapterId)
      .integer("autoPurchases", autoPurchases.value_or(0))
      .record("screenParamsVO", screenParamsVO)
      .take();
}

wire::Decoded<ObtainingResourcesResponse> ObtainingResourcesResponse::fromJson(const wire::Json& json) {
  wire::Reader reader(json, wire::AbsentObject::Fails);
  ObtainingResourcesResponse file;
  reader.text("url", file.url);
  reader.integer("sort", file.sort);
  // Height and width are required, so an entry without either fails to decode; the other keys may
  // be missing and leave their fields unset.
  reader.requiredInteger("height", file.height);
  reader.requiredInteger("width", file.width);
  reader.text("fileName", file.fileName);
  reader.integer("encType", file.encType);
  reader.integer("size", file.size);
  reader.integer("mediaType", file.mediaType);
  return reader.finish(std::move(file));
}

wire::Decoded<QList<ObtainingResourcesResponse>> ObtainingResourcesResponse::listFromJson(const wire::Json& list) {
  return wire::decodeList<ObtainingResourcesResponse>(list);
}
