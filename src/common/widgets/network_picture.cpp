#include "common/widgets/network_picture.h"

#include "common/widgets/network_image_loader.h"

#include <QCoro/QCoroTask>

struct NetworkPicture::State {
  std::function<void(bool)> arrived;
  QImage image;
  QSize asked;   // the pixels of the last fetch or memory answer
  QSize wanted;  // the pixels the box needs now
  bool fetching = false;
};

namespace {

bool covers(QSize asked, QSize pixels) {
  return asked.isValid() && asked.width() >= pixels.width() && asked.height() >= pixels.height();
}

void ask(const std::shared_ptr<NetworkPicture::State>& state, const QPointer<QWidget>& owner, const QString& url);

QCoro::Task<> fetchInto(std::weak_ptr<NetworkPicture::State> weak, QPointer<QWidget> owner, QString url, QSize pixels) {
  std::optional<QImage> image = co_await NetworkImageLoader::instance().load(url, pixels, owner.data());
  const std::shared_ptr<NetworkPicture::State> state = weak.lock();
  if (!state || !owner) co_return;
  state->fetching = false;
  if (image) state->image = std::move(*image);
  if (state->arrived) state->arrived(image.has_value());
  // The box grew while this was out: one more fetch for what it needs now.
  if (image && state && owner && !covers(state->asked, state->wanted)) ask(state, owner, url);
}

void ask(const std::shared_ptr<NetworkPicture::State>& state, const QPointer<QWidget>& owner, const QString& url) {
  state->asked = state->wanted;
  if (std::optional<QImage> ready = NetworkImageLoader::instance().cached(url, state->asked)) {
    state->image = std::move(*ready);
    if (state->arrived) state->arrived(true);
    return;
  }
  // One fetch at a time, so that a box that grows step by step (a window being
  // resized) does not start one per step.
  state->fetching = true;
  fetchInto(state, owner, url, state->asked);  // not awaited: `arrived` follows it
}

}  // namespace

NetworkPicture::NetworkPicture(QWidget* owner, QString url, std::function<void(bool)> arrived)
    : owner_(owner), url_(std::move(url)), state_(std::make_shared<State>()) {
  state_->arrived = std::move(arrived);
}

NetworkPicture::~NetworkPicture() = default;

const QImage& NetworkPicture::image() const { return state_->image; }

QSize NetworkPicture::asked() const { return state_->asked; }

void NetworkPicture::fit(const QSizeF& box) {
  if (!owner_) return;
  const QSize pixels = NetworkImageLoader::pixelsFor(box, owner_->devicePixelRatioF());
  if (pixels.isEmpty()) return;
  state_->wanted = pixels;
  // What was asked covers this box already (a shrink, or the same box laid out again).
  if (covers(state_->asked, pixels) || state_->fetching) return;
  ask(state_, owner_, url_);
}
