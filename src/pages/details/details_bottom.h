#pragma once
// The bar at the bottom of the details page: the catalogue button, a strip of
// chapter cards around the current chapter and the read button over its end.
// Built once; the cards, their fills and the label follow the book's state. The bar
// fades with the page's bar opacity by painting a picture of itself.

#include "common/widgets/fade_box.h"
#include "pages/details/details_bottom_rules.h"
#include "platform/observable.h"

#include <QList>
#include <QPointer>

#include <memory>

#include "common/extension/sliding_sheet.h"
#include "common/utils/list/chapter_title_list_controllor.h"

class BookInfoState;
class DetailsService;
class ChapterCard;
class QHBoxLayout;
class QLabel;
class QSpacerItem;

class DetailsBottom : public FadeBox {
  Q_OBJECT

 public:
  DetailsBottom(DetailsService& detailsService, SlidingSheetController* sheet, ChapterTitleListControllor* chapterList,
                platform::Observable<double>* barOpacity, std::shared_ptr<BookInfoState> state,
                QWidget* parent = nullptr);

  // Follows another book's state (the page given another book).
  void setState(std::shared_ptr<BookInfoState> state);

  // The cards now in the strip, in order (empty positions left out).
  QList<QWidget*> cards() const;
  QString readLabel() const;
  ReadButtonMode mode() const { return mode_; }
  QWidget* strip() const { return strip_; }

  // What the strip's scroll listener calls.
  void onScrollStart();
  void onScrollEnd();

  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyStrip();
  void setMode(ReadButtonMode mode);
  void tapPosition(int position);
  void openChapter(int index);
  void popChapters();

  DetailsService& detailsService_;
  QPointer<SlidingSheetController> sheet_;
  QPointer<ChapterTitleListControllor> chapterList_;
  std::shared_ptr<BookInfoState> state_;
  QWidget* face_;
  QWidget* catalogue_;
  QWidget* strip_;
  QWidget* stripRow_;
  QHBoxLayout* cardsLayout_;
  // The strip's positions, made once: a card and the room after it.
  QList<ChapterCard*> cards_;
  QList<QSpacerItem*> gaps_;
  QList<ChapterCardSlot> slots_;
  QLabel* read_;
  ReadButtonMode mode_ = ReadButtonMode::chapterNumber;
};
