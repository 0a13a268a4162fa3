#pragma once
// The novel reader's body: the active mode's view under the animated header and
// the bottom panel. It follows the live settings (mode, font size, colour) and
// its own size, which it applies once the window has settled.

#include "common/utils/panel/read_header.h"
#include "common/utils/turn/setting/setting_storage.h"
#include "pages/text/body_decoration.h"
#include "pages/text/text_reader_context.h"
#include "pages/text/text_to_builder.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class AnimatedReadHeader;
class AudioPageBridge;
class PanelControl;
class PageHost;
class ReadBookController;
class ReadBotton;
class SettingNotifierWidget;
class TextDirectionManager;

class SideView : public QWidget {
  Q_OBJECT

 public:
  // A size change is applied once the window has kept its size this long.
  static constexpr int kSettleMs = 200;

  // `host` is the page's, for the comment requests of its views.
  SideView(ReadBookController* controller, SettingNotifierWidget* settings, QSize size, PageHost* host,
           QWidget* parent);
  ~SideView() override;

  PanelControl* panelControl() const { return panelControl_; }
  AudioPageBridge* bridge() const { return bridge_.get(); }
  TextDirectionManager* manager() const { return manager_; }
  BodyDecoration& bodyDecoration() { return decoration_; }
  QWidget* modeView() const { return modeView_; }
  ReadBotton* readBotton() const { return botton_; }
  AnimatedReadHeader* header() const { return header_; }
  // The ground of a bar over the page in that way of turning: text that scrolls beneath
  // it is covered, a page that stands still shows through its fade.
  static ReadHeader::Ground groundFor(TurnPagesWay way);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void apply();
  // Keeps only the current chapter, to be laid out again; answers what the
  // entries shown may still point at.
  TextToBuilder::Retired relayFromCurrentChapter();
  void showMode();

  QPointer<ReadBookController> controller_;
  QPointer<SettingNotifierWidget> settings_;
  BodyDecoration decoration_;
  PanelControl* panelControl_;
  std::unique_ptr<AudioPageBridge> bridge_;
  TextReaderContext context_;
  TextDirectionManager* manager_;
  QPointer<QWidget> modeView_;
  AnimatedReadHeader* header_;
  ReadBotton* botton_;
  std::optional<double> appliedFontSize_;
  quint32 appliedColor_ = 0;
  std::optional<TurnPagesWay> appliedWay_;
  QTimer settle_;
};
