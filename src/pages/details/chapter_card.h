#pragma once
// One card of the details bottom bar's strip: a chapter number (or the more card) on
// white, or on the accent colour for the current chapter, the fill fading between
// the two when the current chapter moves.

#include "common/widgets/tap_label.h"

#include <QColor>

class QVariantAnimation;

class ChapterCard : public TapLabel {
 public:
  // Room kept on every side of the surface for its shadow.
  static constexpr int kShadowRoom = 3;

  ChapterCard(const QString& label, std::function<void()> onTap, QWidget* parent = nullptr);

  bool isCurrent() const { return current_; }
  // How far the fill is from white (0) to the accent (1) now; between the two while it fades.
  double fillLevel() const { return level_; }
  QColor fill() const;
  // Fills the card for `current`, fading from the level `from` (the card this one
  // replaces) when given, at once otherwise.
  void setCurrent(bool current, std::optional<double> from = std::nullopt);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QVariantAnimation* animation_;
  bool current_ = false;
  double level_ = 0;
};
