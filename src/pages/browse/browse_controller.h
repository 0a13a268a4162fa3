#pragma once
// The "/web" route's controller: the address and title it was opened with.

#include <QString>
#include <QVariantMap>

class BrowseController {
 public:
  BrowseController() = default;

  // "url" (required) and "title" (optional) of the route's arguments.
  void onInit(const QVariantMap& arguments);

  const QString& url() const { return url_; }
  const QString& title() const { return title_; }

 private:
  QString url_;
  QString title_;
};
