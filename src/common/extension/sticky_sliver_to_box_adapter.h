#pragma once
// A list section header that stays pinned under the status bar and the 46 px app bar
// once scrolled up to it, while its own section scrolls beneath it: the section's end
// (where the next section's header comes) pushes it up, and it scrolls off with its
// section. A list under a header of another height pins it where that header ends.

#include <QPointer>

#include <algorithm>

#include "platform/sliver.h"

class StickySliverToBoxAdapter : public platform::Sliver {
 public:
  static constexpr double kAppBarHeight = 46.0;

  // topInset: the top system inset of the screen (0 on the desktop).
  explicit StickySliverToBoxAdapter(QWidget* child, double topInset = 0.0);
  ~StickySliverToBoxAdapter() override;

  // Where the box paints relative to where the piece begins.
  static double paintOriginFor(double consumed, double topInset);
  static double paintOriginAt(double consumed, double pin);
  platform::SliverGeometry layout(const platform::SliverConstraints& c) override;
  void place(double mainOffset, double crossOffset) override;
  bool paintsOnTop() const override { return true; }
  QWidget* child() const { return child_; }
  // Where the box pins, from the top of the list; moving it lays the list out again.
  double pin() const { return pin_; }
  void setPin(double pin);
  // The piece of the same view that the header heads (its section's last piece);
  // without one the header stays pinned until another sticky header pushes it.
  void setSection(const platform::Sliver* last) { section_ = last; }
  // Where the box's top may lie at most, for a section that ends at `sectionEnd`.
  static double pushedBy(double pinnedTop, double sectionEnd, double extent) {
    return std::min(pinnedTop, sectionEnd - extent);
  }
  void afterLayout() override;

 protected:
  void attach() override;

 private:
  StickySliverToBoxAdapter* previousSticky() const;
  QPointer<QWidget> child_;
  const platform::Sliver* section_ = nullptr;
  double pin_;
  double extent_ = 0;
};
