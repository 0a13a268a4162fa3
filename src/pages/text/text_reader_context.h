#pragma once
// What the novel body hands its modes, converters, entries and views: one
// object each, owned by the body.

class AudioPageBridge;
class PageHost;
class PanelControl;
class ReadBookController;
class SettingNotifierWidget;
struct BodyDecoration;

struct TextReaderContext {
  ReadBookController* controller = nullptr;
  PanelControl* panelControl = nullptr;
  BodyDecoration* decoration = nullptr;
  AudioPageBridge* bridge = nullptr;
  SettingNotifierWidget* settings = nullptr;
  PageHost* host = nullptr;  // the page's: its comment requests go there
};
