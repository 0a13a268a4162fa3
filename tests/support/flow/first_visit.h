#pragma once
// A page as its first visit laid it out, held against the page when the person comes
// back to it from a reader, the player, sign-in, a sheet or another page.
//
//   flow::FirstVisit details(me(), page, "details");   // 01-details.png
//   ... open the reader, come back ...
//   EXPECT_TRUE(details.cameBack());                    // 02-details-back.png
//
// What is held is the place and size of every widget the page shows, in the page's
// own coordinates: a part that collapses, moves or is gone after the return fails the
// step, which names it (parts a lazy list builds meanwhile, beyond those first seen,
// may come). Texts, fills and pictures may change meanwhile (the current
// chapter moves on); parts that move by themselves (a carousel) are left out with
// `except`. Both shots are saved beside the case's other shots for a look by eye.

#include "support/flow/person.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QRect>
#include <QString>

namespace flow {

class FirstVisit {
 public:
  FirstVisit(Person& me, QWidget* page, QString name, QList<QWidget*> except = {});

  // Waits until the page is on top again and laid out as on its first visit.
  ::testing::AssertionResult cameBack();

  // The page's widgets shown now, by their path from the page, with their place in it.
  static QMap<QString, QRect> layoutOf(QWidget* page, const QList<QPointer<QWidget>>& except);

 private:
  QString differences() const;

  Person& me_;
  QPointer<QWidget> page_;
  QString name_;
  QList<QPointer<QWidget>> except_;
  QMap<QString, QRect> first_;
};

}  // namespace flow
