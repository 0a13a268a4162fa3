#pragma once
// The animated faces of lists and pages (loading, empty, network error). They are
// made through one factory, so that the bodymovin player can take the place of the
// still placeholder without the views that show them changing.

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
  // The application sets the player's factory at start; until then a still placeholder is shown.
  static void setFactory(Factory factory);
  static QWidget* create(const LottieFaceSpec& spec, QWidget* parent);
  static QWidget* placeholder(const LottieFaceSpec& spec, QWidget* parent);
};
