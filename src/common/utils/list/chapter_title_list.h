#pragma once
// The list of a book's chapters that the readers' chapter sheet, the details
// page and the player show: one 80-high row per chapter with its number and
// name on the book's cover, price line, cached/owned/lock mark and a pin at the current chapter.
// A ChapterTitleListControllor drives it from outside. The rows are the book's
// shared state, redrawn when a chapter's marks change there.

#include "data/entities/book_detail.h"
#include "platform/scrollable.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class BookInfoState;
class ChapterTitleListControllor;
class NetworkPicture;

namespace platform {
class ScrollController;
}  // namespace platform

// What a row shows and where the list moves, apart from any widget.
struct ChapterTitleListRules {
  enum class Mark { none, cached, owned, lock };
  struct PriceLine {
    QString left;
    QString right;
    friend bool operator==(const PriceLine&, const PriceLine&) = default;
  };

  // The chapter that row `row` of `count` shows in `order` (0 book order, 1 reversed).
  static int chapterAt(int row, int count, int order);
  static Mark mark(const ChapterInfo& chapter);
  // None: the title line stands alone.
  static std::optional<PriceLine> priceLine(const ChapterInfo& chapter);
  // "12  name"
  static QString title(int index, const ChapterInfo& chapter);

  // Where to jump after the controller told of a change; none: stay.
  // `shownOrder` is updated to the controller's order.
  static std::optional<double> moveAfterChange(int order, int& shownOrder, double offset, bool attached,
                                               double maxScrollExtent);
};

class ChapterTitleList : public platform::Scrollable {
  Q_OBJECT

 public:
  static constexpr double kItemExtent = 80;
  static constexpr int kTile = 58;
  static constexpr int kMarkStrip = 20;

  using OnTap = std::function<void(int chapterIndex)>;

  ChapterTitleList(OnTap onTap, std::shared_ptr<BookInfoState> book, ChapterTitleListControllor* controllor,
                   platform::ScrollController* scrollController, QWidget* parent = nullptr);
  ~ChapterTitleList() override;

  const QList<ChapterInfo>& list() const;
  BookInfoState* bookState() const { return book_.get(); }
  int shownOrder() const { return shownOrder_; }
  // The chapter under a point of the view, or -1.
  int chapterAtPoint(QPointF point) const;
  // The book's cover the tiles show; null until it is in (or when the book has none).
  QImage cover() const;

 protected:
  void layoutContent() override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void onControllorChanged();
  void takeCover();
  void paintRow(QPainter& painter, const QRectF& box, int index) const;

  OnTap onTap_;
  std::shared_ptr<BookInfoState> book_;
  QPointer<ChapterTitleListControllor> controllor_;
  QPointer<platform::ScrollController> scrollController_;
  int shownOrder_ = 0;
  std::optional<QPointF> pressedAt_;
  double pressedPixels_ = 0;
  std::unique_ptr<NetworkPicture> cover_;  // a cover on the web
  QImage localCover_;                      // an imported book's cover file
};
