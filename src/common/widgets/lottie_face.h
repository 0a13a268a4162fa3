#pragma once
// The animated faces of lists and pages (loading, empty, network error), played
// from our bodymovin files under assets/lottie. Made through one factory, so a
// test or a page can put a face of its own in their place.

#include <QString>
#include <QWidget>

#include <functional>

struct LottieFaceSpec {
  QString asset;  // "page_loading_anim.json", "refresh_empty_page.json", "new_work_error.json"
  int width = 0;
  int height = 0;  // 0: as high as the face is wide
  bool loop = true;
};

class LottieFaces {
 public:
  using Factory = std::function<QWidget*(const LottieFaceSpec& spec, QWidget* parent)>;
  // The resource folder of the three animations.
  static QString resource(const QString& asset);
  // Replaces the player (an empty factory brings it back).
  static void setFactory(Factory factory);
  // The face from the factory, else the player; a still ring when the animation cannot load.
  static QWidget* create(const LottieFaceSpec& spec, QWidget* parent);
  static QWidget* placeholder(const LottieFaceSpec& spec, QWidget* parent);
};
