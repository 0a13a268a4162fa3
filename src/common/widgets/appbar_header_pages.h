#pragma once
// The three header backgrounds behind the home app bar, one per channel: the
// banner's picture blurred, a colour taken from the banner's picture, or white.
// Sizes follow the window ("the screen"): its width, and half its height or the
// status bar inset + 101.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

#include "common/widgets/network_image_loader.h"
#include "platform/observable.h"

// The observable picture of a channel: the banner its carousel shows, none before the first.
using HeaderImage = platform::Observable<std::optional<NetworkImageRef>>;

// The window's size, which the headers measure themselves by.
QSize headerScreenSize(const QWidget* widget);

// A white block of the screen's width and half its height.
class AppbarColorBgHeaderPage : public QWidget {
  Q_OBJECT

 public:
  explicit AppbarColorBgHeaderPage(QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The banner's picture cut to fill the screen's width and half its height, under a
// Gaussian blur of sigma 20; nothing while there is no picture.
class AppbarImageHeaderPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kBlurSigma = 20;
  // A blur this wide hides any detail finer than a few pixels: the picture is decoded,
  // cut and blurred at this fraction of its shown device pixels and drawn scaled up.
  static constexpr int kBlurDownscale = 4;

  explicit AppbarImageHeaderPage(HeaderImage* image, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  // The picture as drawn (cut and blurred at the current size), null before it has loaded.
  const QImage& shownImage() const { return blurred_; }

 signals:
  void imageShown();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void follow(const std::optional<NetworkImageRef>& image);
  QCoro::Task<> load(NetworkImageRef image, QSize pixels, quint64 generation);
  // The device pixels the picture is decoded and blurred at.
  QSize blurPixels() const;
  void reblur();

  QPointer<HeaderImage> image_;
  QImage source_;
  QImage blurred_;
  quint64 generation_ = 0;
};

// The colours taken from pictures in this run, by picture; the banner builder
// fills it and the colour headers repaint when it changes.
class HeaderColorCache : public QObject {
  Q_OBJECT

 public:
  static HeaderColorCache& instance();

  bool contains(const NetworkImageRef& image) const { return colors_.contains(image); }
  // None when the picture has no colour or is not known.
  std::optional<QColor> colorFor(const NetworkImageRef& image) const { return colors_.value(image); }
  void put(const NetworkImageRef& image, std::optional<QColor> color);
  void clear();

 signals:
  void changed();

 private:
  using QObject::QObject;
  QHash<NetworkImageRef, std::optional<QColor>> colors_;
};

// A block (status bar inset + 101) high across the screen in the colour the cache
// holds for the picture (transparent when none) at 80 % opacity; nothing without a picture.
class AppbarImageColorBgHeaderPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeightBelowInset = 101;
  static constexpr double kOpacity = 0.8;

  // The colour stored under "image_bg_:" + id; else the picture's dominant colour,
  // stored under that key when there is one.
  static QCoro::Task<std::optional<QColor>> calculationCache(NetworkImageRef image, QString id);
  // The picture's dominant colour; none when it cannot be loaded or has none. The
  // picture is decoded small for it: a colour needs no detail.
  static QCoro::Task<std::optional<QColor>> calculation(NetworkImageRef image);
  static constexpr int kColorPixels = 96;
  static HeaderColorCache& cacheColor() { return HeaderColorCache::instance(); }

  AppbarImageColorBgHeaderPage(HeaderImage* image, double topInset = 0, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  // What is painted: the cached colour at 80 % opacity, or transparent.
  QColor shownColor() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<HeaderImage> image_;
  double topInset_;
};
