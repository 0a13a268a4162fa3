#pragma once
// A list section header that stays pinned under the status bar and the 46 px app bar
// once scrolled up to it; the next such header pushes it up and takes its place. A
// list under a header of another height pins it where that header ends instead.

#include <QPointer>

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

 protected:
  void attach() override;

 private:
  StickySliverToBoxAdapter* previousSticky() const;
  QPointer<QWidget> child_;
  double pin_;
  double extent_ = 0;
};
