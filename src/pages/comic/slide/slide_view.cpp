/*
 * Hosts the view of the active comic reading mode and puts the header and the bottom panel around
 * it. The constructor and each settings change both go through applySettings, which compares the
 * wanted mode with the manager's, switches when they differ, and builds a new view. Presses on
 * that view are passed to the shared PanelControl, and its size follows this widget's.
 */
#include "pages/comic/slide/slide_view.h"

#include "common/utils/list/loading_or_network_error.h"
#include "common/utils/list/read_controller.h"
#include "common/utils/panel/panel_control.h"
#include "common/utils/panel/read_botton.h"
#include "common/utils/panel/read_header.h"
#include "common/utils/turn/base/press_area.h"
#include "pages/comic/controller/comic_read_controller.h"
#include "pages/comic/setting/comic_control_panel.h"
#include "pages/comic/setting/setting_notifier_widget.h"
#include "pages/comic/slide/comic_direction_manager.h"
#include "platform/page_layers.h"

#include <QPainter>

SlideView::SlideView(ComicReadController* controller, comic::SettingNotifierWidget* settings, DetailsService& details,
                     ComicEntryParts parts, ComicEntryContext context, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      settings_(settings),
      panelControl_(new PanelControl(this)),
      manager_(new ComicDirectionManager(controller, panelControl_, std::move(parts), std::move(context), this)) {
  header_ = new AnimatedReadHeader(panelControl_, &controller->chapterName, this);
  QPointer<comic::SettingNotifierWidget> notifier = settings;
  bottom_ = new ReadBotton(
      panelControl_, controller,
      [notifier, details = &details](QWidget* parent, SlidingSheetController* sheet,
                                     ChapterTitleListControllor* chapters, PanelControl*,
                                     ReadController* reader) -> QWidget* {
        // The cast relies on the reader handed back being the controller given to ReadBotton here.
        // The details service is held by bare address, so it must outlive the panel.
        return new comic::ControlPanel(static_cast<ComicReadController*>(reader), *details, sheet, chapters, notifier,
                                       parent);
      },
      this);
  connect(settings, &comic::SettingNotifierWidget::changed, this, &SlideView::applySettings);
  applySettings();
}

// Runs before QObject deletes the children, so the modes are disposed while their widgets still
// exist.
SlideView::~SlideView() { manager_->dispose(); }

ComicMode SlideView::mode() const {
  // Once the settings object is gone the mode falls back to vertical.
  return settings_ ? comicModeOf(settings_->turnPagesWay(), settings_->single()) : ComicMode::vertical;
}

QWidget* SlideView::emptyFace() { return new LoadingOrNetworkError(controller_); }

void SlideView::applySettings() {
  if (!controller_) return;
  const ComicMode wanted = mode();
  if (!manager_->ifNeedChange(wanted)) return;
  // No mode is active on the first call, so the cache stays as loaded. On a switch the purge and
  // the load index must come before changed(), because a converter builds its rows from the
  // cache's last item.
  if (manager_->activeDirection()) {
    controller_->dataCache().purge(controller_->currentChapterIndex);
    controller_->loadIndex = controller_->currentChapterIndex;
  }
  manager_->changed(wanted);
  modeView_ = manager_->activeDirection()->builder(this, emptyFace());
  // The press callbacks may outlive either object, so both are held by guarded pointers.
  QPointer<PanelControl> panel = panelControl_;
  QPointer<QWidget> view = modeView_;
  // The reading area: presses that no control inside (a retry, the comment tile) owns.
  PressArea::attach(modeView_, PressOwner::readingArea,
                    {[panel](const PressEvent& e) {
                       if (panel) panel->onPointerDown(e.localPosition);
                     },
                     {},
                     [panel, view](const PressEvent& e) {
                       // The release is passed on only while a jump is set, with the view's size
                       // read at that moment.
                       if (panel && view && panel->jump)
                         panel->onPointerUp(e.localPosition, view->width(), view->height());
                     }});
  platform::PageLayers::place(modeView_, platform::PageLayer::content);
  modeView_->show();
  // A view made by a mode switch gets no resizeEvent from this widget, so its geometry is set
  // here.
  place();
  update();
}

void SlideView::place() {
  if (modeView_) modeView_->setGeometry(rect());
}

void SlideView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void SlideView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Paged modes lie on white at 10 %, the vertical one on the theme's background.
  p.fillRect(rect(), settings_ && settings_->turnPagesWay() == 1 ? QColor(255, 255, 255, 26) : QColor(Qt::white));
}
