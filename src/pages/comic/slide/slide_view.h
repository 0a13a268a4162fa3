#pragma once
// The comic reader's body: the active reading mode with its tap area, the
// header with the chapter title and the bottom panel with the chapter sheet.
// A settings change that names another mode rebuilds from the current chapter.

#include "pages/comic/list/comic_entry_sequence.h"

#include <QPointer>
#include <QWidget>

class ComicDirectionManager;
class ComicReadController;
class DetailsService;
class PanelControl;
class ReadBotton;
class AnimatedReadHeader;

namespace comic {
class SettingNotifierWidget;
}

class SlideView : public QWidget {
  Q_OBJECT

 public:
  // The bottom panel opens the chapter sheet through `details`.
  SlideView(ComicReadController* controller, comic::SettingNotifierWidget* settings, DetailsService& details,
            ComicEntryParts parts, ComicEntryContext context, QWidget* parent = nullptr);
  ~SlideView() override;

  PanelControl* panelControl() const { return panelControl_; }
  ComicDirectionManager* manager() const { return manager_; }
  ComicMode mode() const;
  QWidget* modeView() const { return modeView_; }
  ReadBotton* bottom() const { return bottom_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // The mode of the settings; a new one rebuilds from the current chapter.
  void applySettings();
  QWidget* emptyFace();
  void place();

  QPointer<ComicReadController> controller_;
  QPointer<comic::SettingNotifierWidget> settings_;
  PanelControl* panelControl_;
  ComicDirectionManager* manager_;
  QPointer<QWidget> modeView_;
  AnimatedReadHeader* header_ = nullptr;
  ReadBotton* bottom_ = nullptr;
};
