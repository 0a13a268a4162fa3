#pragma once
// The book card of every list: the cover over two parts in eleven of texts (title,
// update state, recommendation) and a small red label with the book's type.

#include <QFont>
#include <QImage>
#include <QStaticText>
#include <QString>
#include <QWidget>

#include "common/widgets/network_picture.h"

#include <memory>
#include <optional>
#include <vector>

class TwoList : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCoverParts = 9;
  static constexpr int kTextParts = 2;
  static constexpr int kLabelHeight = 17;
  static constexpr int kTitleFontSize = 12;
  static constexpr int kLineFontSize = 9;
  static constexpr int kLineGap = 3;

  struct Fields {
    std::optional<QString> bookType;
    QString cover;
    QString title;
    std::optional<QString> recommendation;
    std::optional<QString> updateTo;
    std::optional<QString> bookStatus;
  };

  // "漫画", "电子书", "听书", "音频" for "1" to "4", "" for any other type; none without one.
  static std::optional<QString> typeLabel(const std::optional<QString>& bookType);
  // "完结" for a finished book, else "更新至:" and where it has got to; none without `updateTo`.
  static std::optional<QString> updateLine(const std::optional<QString>& updateTo,
                                           const std::optional<QString>& bookStatus);
  // A cover that starts with "http" comes from the network; any other is a local file.
  static bool isNetworkCover(const QString& cover) { return cover.startsWith(QLatin1String("http")); }

  explicit TwoList(Fields fields, QWidget* parent = nullptr);
  ~TwoList() override;

  const Fields& fields() const { return fields_; }
  bool hasCover() const { return !cover().isNull(); }
  // The card around clips the cover to its rounded corners.
  void setCornerRadius(double radius);
  QRectF coverRect() const;
  // Lets the drawn face go while the card is out of sight (it is drawn again when shown).
  void releaseFace();

  QSize sizeHint() const override { return {110, 170}; }

 signals:
  void coverReady();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  const QImage& cover() const;
  // The card with its cover, or as it looks while the cover is not there.
  void paintFace(QPainter& p, bool withCover) const;
  void invalidateFace();
  // The texts cut for the card's size, laid out once for it.
  void layOutTexts();

  Fields fields_;
  // A network cover, decoded for the cover's box; a local one is read whole.
  std::unique_ptr<NetworkPicture> picture_;
  QImage cover_;
  double radius_ = 0;
  // The card drawn once for its size and picture: scrolling repaints it every frame.
  // Until the cover is there the card paints itself directly, which is cheap.
  QImage face_;
  struct Line {
    QStaticText text;
    QFont font;
    double height = 0;
  };
  std::vector<Line> lines_;
  QStaticText label_;
  QFont labelFont_;
  double labelWidth_ = 0;
  QSize textsSize_;
  bool awaitingBuffer_ = false;
};
