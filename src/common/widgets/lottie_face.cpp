/*
 * Chooses the widget that shows an animation. A registered factory is asked first, then the Lottie
 * player is tried, and a painted ring stands in if the player has not loaded its file. The factory
 * is process-wide state, so setting it affects the faces created afterwards and not those already
 * made.
 */
#include "common/widgets/lottie_face.h"

#include "platform/lottie_view.h"

#include <QPainter>

namespace {

LottieFaces::Factory& factory() {
  static LottieFaces::Factory f;
  return f;
}

// A quiet grey ring where the animation will play.
class PlaceholderFace : public QWidget {
 public:
  PlaceholderFace(const LottieFaceSpec& spec, QWidget* parent) : QWidget(parent), spec_(spec) {
    setObjectName(spec.asset);
    const int h = spec.height > 0 ? spec.height : spec.width;
    setFixedSize(spec.width, h);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The ring takes a third of the shorter side: a 120 by 90 face gets a ring of 30 at (45, 30).
    const int side = std::min(width(), height()) / 3;
    const QRectF ring((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    p.setPen(QPen(QColor(0xDD, 0xDD, 0xDD), 4));
    p.drawEllipse(ring);
  }

 private:
  LottieFaceSpec spec_;
};

}  // namespace

void LottieFaces::setFactory(Factory f) { factory() = std::move(f); }

QString LottieFaces::resource(const QString& asset) { return QStringLiteral(":/assets/lottie/") + asset; }

QWidget* LottieFaces::create(const LottieFaceSpec& spec, QWidget* parent) {
  if (factory()) {
    // A factory may return null to decline a face, which then goes on to the player.
    if (QWidget* w = factory()(spec, parent)) return w;
  }
  auto* view = new platform::LottieView(resource(spec.asset), spec.loop, parent);
  if (!view->isLoaded()) {
    // The view already belongs to the parent, so it must be deleted here or it would stay there
    // beside the placeholder.
    delete view;
    return placeholder(spec, parent);
  }
  view->setFixedSize(spec.width, spec.height > 0 ? spec.height : spec.width);
  return view;
}

QWidget* LottieFaces::placeholder(const LottieFaceSpec& spec, QWidget* parent) {
  return new PlaceholderFace(spec, parent);
}
