#pragma once
// The face of one comic page: a progress ring while the picture comes, the
// picture itself (decoded off the interface thread at the width it is shown at;
// a tall strip as a small preview of all of it at once, replaced by full bands of
// what is on screen as they come), or the error face with an optional text and
// retry button. Subclasses say where the file comes from.

#include "pages/comic/cache/comic_image_decoder.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <optional>

class CircularProgress;
class QPainter;
class QTimer;
class QPushButton;

// Where the error face's parts stand in a page's box: the broken-image icon, the text
// under it and the retry button under that, one column centred in the box. A box
// shorter than the column (a wide, low page) takes the room from the icon first, then
// from the gaps, so that the button stays whole and can be pressed.
struct ErrorFaceLayout {
  static constexpr double kTextGap = 4;
  static constexpr double kTextHeight = 17;
  static constexpr double kButtonGap = 8;
  static constexpr double kMinIcon = 16;

  QRectF icon;
  QRectF text;    // empty without a text
  QRectF button;  // empty without a button

  static ErrorFaceLayout compute(QSizeF box, double iconSide, bool hasText, QSizeF button);
};

class PagePicture : public QWidget {
  Q_OBJECT

 public:
  enum class Axis { vertical, horizontal };
  enum class Face { progress, image, error };

  // Height over width of a page of that size, none when a side is unknown.
  static std::optional<double> aspectOf(double width, double height);

  static constexpr int kPlaceholderHeight = 180;
  static constexpr int kIconBox = 50;
  static constexpr int kErrorFontSize = 12;
  static constexpr double kOverscale = 1.001;
  // A drawn scale further than this from 1 (in device pixels) is smoothed.
  static constexpr double kSmoothFrom = 0.02;
  // A picture taller than this many device pixels is decoded in bands.
  static constexpr int kBandThreshold = 4096;
  static constexpr int kBandHeight = 1024;
  // A new width is acted on once it has stood this long (a window being resized).
  static constexpr qint64 kSettleMs = 150;

  // `aspect`: height / width when the file says it, else none.
  PagePicture(Axis axis, std::optional<double> aspect, QWidget* parent = nullptr);

  Face face() const { return face_; }
  QString errorText() const { return errorText_; }
  bool hasRetryButton() const;
  QPushButton* retryButton() const { return retry_; }
  // Where the error face's parts stand now.
  ErrorFaceLayout errorFace() const;
  QImage shownImage() const { return image_; }  // all of it; none for a strip in bands
  bool isBanded() const { return banded_; }
  // A strip's small picture of all of it has come (its bands may come before it).
  bool hasPreview() const { return !preview_.isNull(); }
  int decodedBandCount() const { return static_cast<int>(bands_.size()); }
  // Bands asked for by the paints so far and still wanted (decoded or on their way).
  int wantedBandCount() const { return static_cast<int>(bandsAsked_.size()); }

  // Where a paged picture narrower than its box stands in it: centred, or against the
  // spine of a spread (the left page to the right, the right page to the left).
  void setHorizontalAlignment(Qt::Alignment alignment);
  // Where the picture is drawn in the box; none until there is one.
  std::optional<QRectF> imageRect() const;

  bool hasHeightForWidth() const override { return axis_ == Axis::vertical; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 signals:
  // The picture is on screen.
  void imageShown();
  void retryClicked();

 protected:
  // The file to show; decoding starts at once.
  void showFile(const QString& path, bool unscramble);
  // A picture made elsewhere (a rendered PDF page).
  void showImage(QImage image);
  void showProgress(std::optional<double> value);
  void showError(const QString& text, bool retry);
  // The decoded file could not be shown; the subclass decides what follows.
  virtual void onDecodeFailed(DecodeResult::Failure failure) = 0;
  // The width changed and then stood still: show the picture again at it.
  virtual void widthSettled(int width) { Q_UNUSED(width) }

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  // The whole picture, or a strip's preview.
  QCoro::Task<> decodeWhole(DecodeRequest request, quint64 generation);
  QCoro::Task<> decodeBand(DecodeRequest request, int band, quint64 generation);
  void takeImage(QImage image);
  void takePreview(QImage preview);
  // The decoded strip's size in device pixels: the rows that the bands count in.
  void placeBands(QSize source);
  void paintBands(QPainter& p, const QRect& exposed);
  int targetWidthPx() const;
  // The part of the box inside every ancestor up to its window, where the person
  // sees it; the whole box when nothing of it is inside.
  QRect shownPart() const;
  void setFace(Face face);
  void setRetryVisible(bool visible);
  void placeChildren();

  Axis axis_;
  Qt::Alignment horizontal_ = Qt::AlignHCenter;
  std::optional<double> aspect_;
  Face face_ = Face::progress;
  QString path_;
  bool unscramble_ = false;
  QImage image_;
  bool banded_ = false;
  // The strip's preview is on its way: its bands may be asked for meanwhile.
  bool previewPending_ = false;
  QImage preview_;
  QSize bandSpace_;
  std::map<int, QImage> bands_;
  std::map<int, bool> bandsAsked_;
  int decodedWidth_ = 0;
  quint64 generation_ = 0;
  std::optional<double> progress_;
  QString errorText_;
  CircularProgress* spinner_;
  QTimer* settle_;
  QPushButton* retry_ = nullptr;
};
