#pragma once
// The "/web" page: this platform embeds no web pages, so it names the page as
// unavailable here and offers to open its address in the browser.

#include <QWidget>

class BackAppBar;
class BrowseController;
class WebViewFallbackView;

class BrowsePage : public QWidget {
  Q_OBJECT

 public:
  static inline const QString kMessage = QStringLiteral("当前平台暂不支持内嵌网页");

  explicit BrowsePage(BrowseController& controller, QWidget* parent = nullptr);

  BackAppBar* appBar() const { return appBar_; }
  WebViewFallbackView* fallback() const { return fallback_; }

 private:
  BackAppBar* appBar_;
  WebViewFallbackView* fallback_;
};
