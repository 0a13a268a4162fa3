/*
 * Checks that a watch on a widget calls back for the changes it was asked for, and ends with the
 * widget or with its watcher. One test records the calls in vectors and compares them with what
 * each action should cause. The next holds the watch in a QPointer while objects are deleted
 * around it. The last renders a widget into an image and reads pixels back, to see whose paint
 * came last.
 */
#include "platform/widget_watch.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using platform::WidgetWatch;
using Change = WidgetWatch::Change;

struct Heard {
  Change change;
  QObject* child;
  bool operator==(const Heard&) const = default;
};

TEST(WidgetWatch, EachChangeReachesOnlyTheWatchesThatAskedForIt) {
  QWidget window;
  window.resize(200, 200);
  auto* watched = new QWidget(&window);
  // Created after the watched widget, so it lies above it and the later raise() has an order to
  // change.
  auto* sibling = new QWidget(&window);
  QWidget otherParent;
  QObject watcher;
  std::vector<Heard> all, sizeOnly;
  // Two watches share one widget and one watcher. The second asks for sizes only, so its count
  // must stay at 0 when the first hears a move or a hide.
  WidgetWatch::follow(watched, &watcher,
                      Change::resized | Change::moved | Change::shown | Change::hidden | Change::childAdded |
                          Change::childRemoved | Change::restacked | Change::reparented,
                      [&](Change change, QObject* child) {
                        all.push_back({change, child});
                      });
  WidgetWatch::onResize(watched, &watcher, [&] { sizeOnly.push_back({Change::resized, nullptr}); });
  window.show();
  all.clear();
  sizeOnly.clear();

  QWidget* child = nullptr;
  struct Case {
    const char* name;
    std::function<void()> act;
    // A function, not a ready list: the new child's address is known only after act() has run, and
    // a list built with the table would hold null. The rows depend on their order too, as one
    // makes the child that the next removes.
    std::function<std::vector<Heard>()> all;
    bool resized;
  };
  const Case cases[] = {
      {"resized", [&] { watched->resize(50, 60); },
       [] {
         return std::vector<Heard>{{Change::resized, nullptr}};
       },
       true},
      {"moved", [&] { watched->move(5, 5); },
       [] {
         return std::vector<Heard>{{Change::moved, nullptr}};
       },
       false},
      {"hidden", [&] { watched->hide(); },
       [] {
         return std::vector<Heard>{{Change::hidden, nullptr}};
       },
       false},
      {"shown", [&] { watched->show(); },
       [] {
         return std::vector<Heard>{{Change::shown, nullptr}};
       },
       false},
      {"a child added", [&] { child = new QWidget(watched); },
       [&] {
         return std::vector<Heard>{{Change::childAdded, child}};
       },
       false},
      {"a child removed", [&] { child->setParent(nullptr); },
       [&] {
         return std::vector<Heard>{{Change::childRemoved, child}};
       },
       false},
      {"raised over its sibling", [&] { watched->raise(); },
       [] {
         return std::vector<Heard>{{Change::restacked, nullptr}};
       },
       false},
      {"a sibling moved, not it", [&] { sibling->move(30, 30); }, [] { return std::vector<Heard>{}; }, false},
  };
  for (const Case& c : cases) {
    all.clear();
    sizeOnly.clear();
    c.act();
    EXPECT_EQ(all, c.all()) << c.name;
    EXPECT_EQ(sizeOnly.size(), c.resized ? 1u : 0u) << c.name;
  }
  // The removal left the child without a parent, so nothing else would delete it.
  delete child;

  all.clear();
  watched->setParent(&otherParent);
  // Searched for rather than compared as a whole list: setParent() also hides a visible widget, so
  // other changes may be recorded beside this one.
  EXPECT_NE(std::find(all.begin(), all.end(), Heard{Change::reparented, nullptr}), all.end());
}

TEST(WidgetWatch, EndsWithEitherObjectAndMayEndItselfFromItsCall) {
  {
    auto* watcher = new QObject;
    auto* widget = new QWidget;
    // The QPointer turns null when the watch itself is destroyed, which tells a watch that is gone
    // from one that is merely silent.
    QPointer<WidgetWatch> watch = WidgetWatch::onResize(widget, watcher, [] {});
    delete widget;
    EXPECT_TRUE(watch.isNull()) << "the watched widget went";
    // Deleted only after the check, so that the widget's end alone must have ended the watch.
    delete watcher;
  }
  {
    auto* watcher = new QObject;
    QWidget widget;
    widget.show();  // a hidden widget hears of its new size only once shown
    int heard = 0;
    QPointer<WidgetWatch> watch = WidgetWatch::onResize(&widget, watcher, [&] { ++heard; });
    delete watcher;
    EXPECT_TRUE(watch.isNull()) << "the watcher went";
    widget.resize(40, 40);
    EXPECT_EQ(heard, 0);
  }
  {
    // A watcher owned by the widget it watches (a shadow under its widget) goes with it.
    auto* widget = new QWidget;
    auto* watcher = new QObject(widget);
    QPointer<WidgetWatch> watch = WidgetWatch::onResize(widget, watcher, [] {});
    delete widget;
    EXPECT_TRUE(watch.isNull());
  }
  {
    QWidget widget;
    widget.show();
    QObject watcher;
    int heard = 0;
    // Declared before the watch is made, because the callback captures it by reference and reads
    // it only when a resize comes.
    QPointer<WidgetWatch> watch;
    watch = WidgetWatch::onResize(&widget, &watcher, [&] {
      ++heard;
      // Destroys the watch while its own callback runs, so nothing may follow that needs the
      // captures. The second resize finds no watch and the count stays at 1.
      delete watch.data();
    });
    widget.resize(30, 30);
    widget.resize(60, 60);
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(watch.isNull());
  }
}

// Paints its left half blue, over whatever lay beneath.
class HalfPainted : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(0, 0, width() / 2, height(), Qt::blue); }
};

TEST(WidgetWatch, PaintsBeneathTheWidgetOrInItsStead) {
  struct Case {
    const char* name;
    bool instead;
    QColor left, right;
  };
  const Case cases[] = {
      {"beneath", false, Qt::blue, Qt::red},
      {"instead", true, Qt::red, Qt::red},
  };
  for (const Case& c : cases) {
    HalfPainted widget;
    widget.resize(40, 20);
    QObject watcher;
    int calls = 0;
    // The callback paints everything red; its result decides the rest. False lets the widget paint
    // its blue half over the red, true leaves its own painting out.
    WidgetWatch::onPaint(&widget, &watcher, [&] {
      ++calls;
      QPainter(&widget).fillRect(widget.rect(), Qt::red);
      return c.instead;
    });
    QImage shot(widget.size(), QImage::Format_ARGB32);
    // White is neither expected colour, so a pixel nobody painted fails the case.
    shot.fill(Qt::white);
    widget.render(&shot);
    EXPECT_GE(calls, 1) << c.name;
    // The widget is 40 wide and blue covers x from 0 to 19, so x = 5 samples the left half and x =
    // 35 the right.
    EXPECT_EQ(QColor(shot.pixel(5, 10)), c.left) << c.name;
    EXPECT_EQ(QColor(shot.pixel(35, 10)), c.right) << c.name;
  }
}

}  // namespace
