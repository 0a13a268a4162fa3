#pragma once
// The share poster of a book: a card with the cover, the title, the description
// and a QR code of the book's web page, shown on a dark veil over the whole
// window while it is rendered to a PNG file in Downloads/images and handed to
// the system for sharing. It takes itself down when that is done or has failed.

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include "common/widgets/network_picture.h"

#include <memory>
#include <optional>

namespace platform {
class QrCode;
}

// Where each part of the card lies, and the texts as they fit there.
struct PosterLayout {
  static constexpr int kWidth = 300;
  static constexpr int kHeight = 480;
  static constexpr int kMargin = 10;

  QRectF cover;
  QRectF title;
  QString shownTitle;  // one line, cut with an ellipsis
  QRectF desc;         // at least one line high, also when the description is empty
  QStringList shownDesc;
  double dividerY = 0;
  QRectF qr;
  QRectF caption;
  QRectF logo;

  static const QFont& titleFont();
  static const QFont& descFont();
  static const QFont& captionFont();
  static PosterLayout compute(const QString& title, const QString& desc, QSizeF logoSize);
};

// The card itself: what is rendered into the shared file.
class PosterCard : public QWidget {
  Q_OBJECT

 public:
  static constexpr qreal kCornerRadius = 6;

  PosterCard(const QString& bookId, const QString& cover, QString desc, QString title, QWidget* parent = nullptr);
  ~PosterCard() override;

  // Whether the cover is drawn; until then a half-transparent white box stands in for it.
  bool hasCover() const { return !cover_.isNull(); }
  const PosterLayout& layout() const { return layout_; }
  const QString& qrText() const { return qrText_; }

  // The card painted at `pixelRatio`, as PNG bytes; none when that fails.
  std::optional<QByteArray> toPng(qreal pixelRatio);

 signals:
  void coverChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void setCover(QImage image);

  QString desc_;
  QString title_;
  QString qrText_;
  std::unique_ptr<platform::QrCode> qr_;
  QImage cover_;
  QImage logo_;
  PosterLayout layout_;
  // A network cover, decoded for the cover's box at the screen's pixel ratio (the poster is saved at it).
  std::unique_ptr<NetworkPicture> picture_;
};

class Poster : public QWidget {
  Q_OBJECT

 public:
  static constexpr qint64 kCoverWaitMs = 300;
  static constexpr double kVeilOpacity = 0.75;

  // Shows the poster of a book in the root window's overlay, unless one is shown already.
  static void pop(const QString& bookId, const QString& cover, const QString& desc, const QString& title);

  // What the QR code holds: the web root, "detailspage?id=" and the id as a query value.
  static QString qrText(const QString& webDomain, const QString& bookId);
  // The file the poster is saved as, in the "images" folder; none for an id that
  // cannot name a file there.
  static std::optional<QString> fileName(const QString& bookId);

  Poster(QString bookId, const QString& cover, const QString& desc, const QString& title, QWidget* parent = nullptr);

  PosterCard* card() const { return card_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QCoro::Task<> share();
  // Renders, saves and shares once; the saved file, or none on a failure.
  QCoro::Task<std::optional<QString>> shareOnce(qreal pixelRatio);

  QString bookId_;
  QWidget* veil_;  // takes every pointer: the page beneath waits
  PosterCard* card_;
  QTimer coverWait_;
  qreal pixelRatio_ = 1;
  bool started_ = false;
};
