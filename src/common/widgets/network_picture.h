#pragma once
// A network picture that a widget draws in a box of its own: decoded for that box
// on the widget's screen (its size times the device pixel ratio) through the shared
// loader, not at the size of the file. The widget tells it its box whenever that is
// laid out; the picture answers from memory at once when it can and asks again only
// when the box needs more pixels than it asked for. A fetch that only gone owners
// waited for ends.

#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class NetworkPicture {
 public:
  // An address that is no web address answers no picture. `arrived` runs (with whether a picture came) when an asked
  // picture is in: at once from memory, else when its fetch ends, and never after the owner or this is gone.
  NetworkPicture(QWidget* owner, QString url, std::function<void(bool)> arrived = {});
  ~NetworkPicture();
  NetworkPicture(const NetworkPicture&) = delete;
  NetworkPicture& operator=(const NetworkPicture&) = delete;

  // The box the picture fills, in the owner's logical pixels. An empty box asks nothing.
  void fit(const QSizeF& box);
  const QImage& image() const;
  const QString& url() const { return url_; }
  // The device pixels asked for last; empty before the first fit.
  QSize asked() const;

  // What a fetch under way reaches; it goes with the picture.
  struct State;

 private:
  QPointer<QWidget> owner_;
  QString url_;
  std::shared_ptr<State> state_;
};
