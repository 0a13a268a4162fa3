#pragma once
// What shows where a web page would be embedded (this platform has no web view):
// a crossed-out globe, a message and, for a page with an address, a button that
// opens it in the system's browser.

#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>

class QPushButton;

class WebViewFallbackView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kIconSize = 48;
  static constexpr int kButtonHeight = 40;
  static constexpr int kTextInset = 16;

  WebViewFallbackView(QString address, QString message, QWidget* parent = nullptr);

  // The address as the browser gets it: none when it does not parse, or when it is
  // not http or https (addresses come from the server).
  static std::optional<QUrl> browsableUrl(const QString& address);

  // Null when the address is empty.
  QPushButton* openButton() const { return openButton_; }

 signals:
  // The address went to the browser.
  void opened();

 private:
  void openInBrowser();

  QString address_;
  QPushButton* openButton_ = nullptr;
};
