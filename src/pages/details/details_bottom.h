#pragma once
// The bar at the bottom of the details page: the catalogue button, a strip of
// chapter cards around the current chapter and the read button over its end.

#include "platform/observable.h"

#include <QPointer>
#include <QWidget>

#include <memory>

#include "common/extension/sliding_sheet.h"
#include "common/utils/list/chapter_title_list_controllor.h"

#include <QLabel>

class BookInfoState;
class QHBoxLayout;

class DetailsBottom : public QWidget {
  Q_OBJECT

 public:
  DetailsBottom(SlidingSheetController* sheet, ChapterTitleListControllor* chapterList,
                platform::Observable<double>* barOpacity, std::shared_ptr<BookInfoState> state,
                QWidget* parent = nullptr);

  // The cards now in the strip, in order (empty positions left out).
  QList<QWidget*> cards() const;
  QWidget* readButton() const { return read_; }
  QString readLabel() const;
  int mode() const { return mode_; }
  QWidget* catalogueButton() const { return catalogue_; }
  QWidget* strip() const { return strip_; }

  // What the strip's scroll listener calls.
  void onScrollStart();
  void onScrollEnd();

  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuildStrip();
  void setMode(int mode);
  void openChapter(int index);
  void popChapters();

  QPointer<SlidingSheetController> sheet_;
  QPointer<ChapterTitleListControllor> chapterList_;
  std::shared_ptr<BookInfoState> state_;
  QWidget* catalogue_;
  QWidget* strip_;
  QWidget* stripRow_;
  QHBoxLayout* cardsLayout_;
  QLabel* read_;
  int mode_ = 1;
};
