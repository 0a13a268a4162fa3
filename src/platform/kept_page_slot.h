#pragma once
// A pager builds a page only while it is near the view and deletes what it built
// when the page leaves. A kept page slot shows a page that lives on elsewhere: it
// fills itself with the page, and gives it back to its keeper before it goes, so
// the page keeps its state (scroll position, loaded lists) while it is away.

#include <QPointer>
#include <QWidget>

namespace platform {

class KeptPageSlot : public QWidget {
 public:
  KeptPageSlot(QWidget* page, QWidget* keeper, QWidget* parent);
  ~KeptPageSlot() override;

 private:
  QPointer<QWidget> page_;
  QPointer<QWidget> keeper_;
};

}  // namespace platform
