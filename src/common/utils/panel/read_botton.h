#pragma once
// A reader body's bottom half: the animated panel with the reader's own panel
// content, and the chapter sheet that slides up over the body. Both are
// children of the body; this object owns their controllers.

#include "common/extension/sliding_sheet.h"
#include "common/utils/list/chapter_title_list_controllor.h"

#include <QObject>
#include <QPointer>

#include <functional>

class AnimatedPanel;
class PanelControl;
class ReadController;

class ReadBotton : public QObject {
  Q_OBJECT

 public:
  static constexpr double kSheetShare = 0.7;

  using PanelBuilder =
      std::function<QWidget*(QWidget* parent, SlidingSheetController* sheet, ChapterTitleListControllor* chapters,
                             PanelControl* panelControl, ReadController* controller)>;

  ReadBotton(PanelControl* panelControl, ReadController* controller, const PanelBuilder& panelBuilder, QWidget* body);

  SlidingSheetController* sheetController() const { return sheetController_; }
  ChapterTitleListControllor* chapterTitleListControllor() const { return chapters_; }
  AnimatedPanel* panel() const { return panel_; }
  SlidingSheet* sheet() const { return sheet_; }

 private:
  void rebuildSheet();

  QPointer<ReadController> controller_;
  ChapterTitleListControllor* chapters_;
  SlidingSheetController* sheetController_;
  AnimatedPanel* panel_;
  SlidingSheet* sheet_;
  QPointer<QWidget> body_;
};
