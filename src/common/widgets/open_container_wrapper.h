#pragma once
// A book card that opens the book's details page with a container transform: the
// card grows into the page, fading it in over 500 ms, and shrinks back when the
// page closes. The details page belongs to the catalogue, above this layer: it is
// built by a factory registered at start-up (no factory: a tap opens nothing).

#include "common/widgets/nine_slice_picture.h"

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QPainter;

namespace platform {
class ContainerTransition;
class Navigator;
}  // namespace platform

class OpenContainerWrapper : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDurationMs = 500;
  static constexpr double kClosedElevation = 1;
  static constexpr double kDefaultRadius = 4;

  struct Card {
    QString bookId;
    QString cover;
    std::optional<QString> bookType;
    std::optional<QString> title;
    std::optional<QString> updateTo;
    std::optional<QString> recommendation;
    std::optional<QString> bookStatus;
    double radius = kDefaultRadius;
    // The closed face; none shows the book card (TwoList) of the fields above.
    std::function<QWidget*()> closedBuilder;
  };

  // Builds the details page of a book from its id and cover.
  using DetailsPageFactory = std::function<QWidget*(const QString& bookId, const QString& cover)>;
  static void setDetailsPageFactory(DetailsPageFactory factory);

  explicit OpenContainerWrapper(Card card, QWidget* parent = nullptr);

  const Card& card() const { return card_; }
  QWidget* closedFace() const { return face_; }
  // The transform under way, if any.
  platform::ContainerTransition* transition() const;

  // What a tap does: pushes "/details" on the root navigator with {"bookId", "cover"}.
  void openDetails();

  QSize sizeHint() const override;

  // The card's white and its shadow, for a card of `size` (its shadow's row included).
  static void paintBackdrop(QPainter& p, QSize size, qreal radius);

 signals:
  void detailsOpened();
  void detailsClosed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QCoro::Task<> runOpen();
  platform::ContainerTransition* startTransition(platform::Navigator* navigator, const QPixmap& openFace);

  Card card_;
  QWidget* face_ = nullptr;
  QPointer<platform::ContainerTransition> transition_;
  bool pressed_ = false;
  // The card's white and its shadow: scrolling repaints them every frame.
  NineSlicePicture backdrop_;
  qreal backdropRatio_ = 0;
};
