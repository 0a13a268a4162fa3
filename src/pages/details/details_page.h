#pragma once
// The book details page: a header with the cover, the title and the shelf,
// download and share actions; the information block; the comment preview; the
// listen button; the recommendations; the chapter sheet and the bottom bar.

#include <QPointer>
#include <QWidget>

#include "common/extension/sliding_sheet.h"
#include "data/entities/book_detail.h"
#include "pages/details/details_bottom.h"

class ChapterTitleListControllor;
class CommentsBlock;
class DetailsController;
class DetailsService;
class ElidedLabel;
class ExpandableText;
class FadeBox;
class QLabel;
class QPushButton;
class QToolButton;
class RecommendationsBlock;
class ScrollOutOfBoundsListener;
class StateStack;
class StyleTagsBlock;
namespace platform {
class ScrollView;
}

class DetailsPage : public QWidget {
  Q_OBJECT

 public:
  // Takes the controller its route's builder made for the book as its child.
  DetailsPage(DetailsController* controller, DetailsService& detailsService, QWidget* parent = nullptr);
  ~DetailsPage() override;

  DetailsController& controller() const { return *controller_; }
  platform::ScrollView* scrollView() const { return scroll_; }
  DetailsBottom* bottom() const { return bottom_; }
  bool collapsed() const { return collapsed_; }
  // The parts now shown, for views and tests: the shelf button shown (header or bar),
  // the download and share buttons, the collapsed title.
  QPushButton* shelfButton() const;
  QToolButton* downloadButton() const { return download_; }
  QWidget* topBar() const;
  SlidingSheet* sheet() const { return sheet_; }
  SlidingSheetController* sheetController() const { return sheetController_; }
  // Built by the body; found by name: "StyleTag", "StatusText", "ChapterCount", "Author",
  // "CommentHeading", "CommentMore", "ListenButton", "RecommendHeading", "ReadNow";
  // the comment rows are its RepliseMessageWidget children.
  QWidget* body() const { return body_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyState();
  void applyFailed();
  QWidget* buildFailedFace(QWidget* parent);
  void buildBody();
  void applyBook();
  void applyComments();
  void askRecommendations();
  void applyCollapsed();
  void applyShelf();
  QWidget* buildTitleRow(QWidget* parent);
  QWidget* buildFeature(QWidget* parent);

  DetailsController* controller_;
  DetailsService& detailsService_;
  ChapterTitleListControllor* chapterList_;
  SlidingSheetController* sheetController_;
  ScrollOutOfBoundsListener* listener_;
  platform::ScrollView* scroll_;
  QWidget* header_;
  QWidget* body_;
  // Under the header until the book has come: nothing while it loads, the error face when it fails.
  StateStack* loadFace_;
  // The blocks of the body, made with the first state and then kept in step with it.
  CommentsBlock* comments_ = nullptr;
  QWidget* commentsDivider_ = nullptr;
  RecommendationsBlock* recommendations_ = nullptr;
  QWidget* titleRow_ = nullptr;
  ElidedLabel* title_ = nullptr;
  QPushButton* titleShelf_ = nullptr;
  StyleTagsBlock* styleTags_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* statusBar_ = nullptr;
  QLabel* chapterCount_ = nullptr;
  ElidedLabel* author_ = nullptr;
  QLabel* descTitle_ = nullptr;
  ExpandableText* desc_ = nullptr;
  QPushButton* listen_ = nullptr;
  FadeBox* topBar_;
  ElidedLabel* barTitle_;
  QToolButton* download_;
  QToolButton* share_;
  QPushButton* barShelf_;
  QPointer<DetailsBottom> bottom_;
  QPointer<SlidingSheet> sheet_;
  bool collapsed_ = false;
  QString recommendedFor_;
  quint64 recommendGeneration_ = 0;
};
