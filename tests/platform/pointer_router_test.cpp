#include "platform/pointer_router.h"

#include "common/utils/turn/base/press_area.h"
#include "support/pointer_input.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <cmath>
#include <memory>

namespace {

using platform::PointerEvent;
using platform::PointerHandler;
using platform::PointerRouter;
using testing_support::mouse;

// A handler that writes down what it sees; a competitor may claim as the pointer goes
// down or once it has travelled past the drag threshold.
class Recorder : public PointerHandler {
 public:
  enum class Claims { never, onDown, onDrag };
  Recorder(QWidget* widget, Role role, Claims claims = Claims::never) : role_(role), claims_(claims) {
    PointerRouter::attach(widget, this);
  }

  Role pointerDown(const PointerEvent& event) override {
    seen += "down ";
    pressedAt_ = event.position;
    pointer = event.pointer;
    if (claims_ == Claims::onDown) PointerRouter::instance().claim(event.pointer, this);
    return role_;
  }
  void pointerMove(const PointerEvent& event) override {
    seen += "move ";
    const QPointF travel = event.position - pressedAt_;
    if (claims_ == Claims::onDrag && std::hypot(travel.x(), travel.y()) > PointerRouter::kTouchSlop) {
      PointerRouter::instance().claim(event.pointer, this);
    }
  }
  void pointerUp(const PointerEvent&) override { seen += "up"; }
  void pointerCancel(const PointerEvent&) override { seen += "cancel"; }

  // What a long press does: takes the pointer it follows.
  void claimNow() { PointerRouter::instance().claim(pointer, this); }
  bool owns() const { return PointerRouter::instance().isClaimedBy(pointer, this); }

  QString seen;
  int pointer = -1;

 private:
  Role role_;
  Claims claims_;
  QPointF pressedAt_;
};

struct Window {
  Window() {
    top.resize(300, 300);
    outer = new QWidget(&top);
    outer->setGeometry(0, 0, 300, 300);
    inner = new QWidget(outer);
    inner->setGeometry(50, 50, 200, 200);
    button = new QPushButton(QStringLiteral("ok"), inner);
    button->setGeometry(50, 50, 100, 40);
    QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
    top.show();
  }
  void press(QPoint at) { mouse(&top, QEvent::MouseButtonPress, at, clock += 16); }
  void moveTo(QPoint at) { mouse(&top, QEvent::MouseMove, at, clock += 16); }
  void release(QPoint at) { mouse(&top, QEvent::MouseButtonRelease, at, clock += 16); }
  void tap(QPoint at) {
    press(at);
    release(at);
  }

  QWidget top;
  QWidget* outer;
  QWidget* inner;
  QPushButton* button;
  int clicks = 0;
  // Every event its own time stamp, across windows too: the router tells deliveries of one event by it.
  static inline quint64 clock = 5000;
};

// The first competitor to claim a pointer has it alone: the others are cancelled, whether
// they were asked before or after it, a listener follows to the end, and the button under
// a claimed drag lets go without clicking.
TEST(PointerRouterTest, AClaimCancelsTheOtherCompetitorsAndKeepsTheButtonFromClicking) {
  using Claims = Recorder::Claims;
  struct Case {
    const char* name;
    Claims inner, outer;
    const char* innerSeen;
    const char* outerSeen;
  };
  const Case cases[] = {
      {"the inner one drags", Claims::onDrag, Claims::never, "down move move up", "down cancel"},
      {"the outer one drags", Claims::never, Claims::onDrag, "down move cancel", "down move move up"},
      {"the inner one takes it as it goes down", Claims::onDown, Claims::onDrag, "down move move up", "down cancel"},
      {"the outer one takes it as it goes down", Claims::onDrag, Claims::onDown, "down cancel", "down move move up"},
  };
  for (const Case& c : cases) {
    Window w;
    Recorder inner(w.inner, PointerHandler::Role::competitor, c.inner);
    Recorder outer(w.outer, PointerHandler::Role::competitor, c.outer);
    Recorder listener(&w.top, PointerHandler::Role::listener);
    w.press({120, 120});
    w.moveTo({150, 120});
    w.moveTo({180, 120});
    w.release({180, 120});
    EXPECT_EQ(inner.seen, c.innerSeen) << c.name;
    EXPECT_EQ(outer.seen, c.outerSeen) << c.name;
    EXPECT_EQ(listener.seen, "down move move up") << c.name;
    EXPECT_EQ(w.clicks, 0) << c.name;
    PointerRouter::detach(w.inner, &inner);
    PointerRouter::detach(w.outer, &outer);
    PointerRouter::detach(&w.top, &listener);
  }
}

// A widget that goes away in the middle of a press takes its handlers and its claim on the
// press with it; the pointer goes on for the others, and the next press starts afresh.
TEST(PointerRouterTest, AWidgetThatDiesLetsGoOfItsPointerAndItsPress) {
  Window w;
  auto* card = new QWidget(w.inner);
  card->setGeometry(0, 150, 200, 50);
  card->show();
  auto area = std::make_unique<Recorder>(card, PointerHandler::Role::competitor, Recorder::Claims::onDown);
  Recorder outer(w.outer, PointerHandler::Role::listener);
  PressArea::attach(card, PressOwner::control);
  PointerRouter& router = PointerRouter::instance();

  w.press({100, 220});
  EXPECT_EQ(router.pressOwner(0), card);
  delete card;
  area.reset();  // its handler lives no longer than the widget
  EXPECT_EQ(router.pressOwner(0), nullptr);
  w.moveTo({100, 260});
  w.release({100, 260});
  EXPECT_EQ(outer.seen, "down move up");

  outer.seen.clear();
  w.tap({20, 20});
  EXPECT_EQ(outer.seen, "down up");
  EXPECT_EQ(router.pressOwner(0), nullptr);
}

// Whoever only needs to know that a pointer went down hears each press once, on the
// widget it lands on, whatever takes it then; moves and releases are not presses.
TEST(PointerRouterTest, EveryPressIsToldOnceBeforeItsWidgetTakesIt) {
  struct Case {
    const char* name;
    QPoint at;
    Qt::MouseButton button;
    bool competitorClaims;
    const char* target;
    int clicks;
  };
  const Case cases[] = {
      {"on the button, which still clicks", {120, 120}, Qt::LeftButton, false, "button", 1},
      {"on a widget that lets the press go on to its parent", {60, 230}, Qt::LeftButton, false, "label", 0},
      {"beside the button, taken by a competitor", {20, 20}, Qt::LeftButton, true, "outer", 0},
      {"with the other button", {20, 20}, Qt::RightButton, false, "outer", 0},
  };
  for (const Case& c : cases) {
    Window w;
    w.outer->setObjectName(QStringLiteral("outer"));
    w.button->setObjectName(QStringLiteral("button"));
    auto* label = new QLabel(QStringLiteral("text"), w.inner);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(0, 170, 100, 20);
    label->show();
    Recorder outer(w.outer, PointerHandler::Role::competitor,
                   c.competitorClaims ? Recorder::Claims::onDown : Recorder::Claims::never);
    QStringList told;
    QObject::connect(&PointerRouter::instance(), &PointerRouter::pressed, &w.top,
                     [&](QWidget* target) { told << target->objectName(); });
    if (c.button == Qt::LeftButton) {
      w.tap(c.at);
    } else {
      QWidget* target = w.top.childAt(c.at);
      const QPointF local = target->mapFrom(&w.top, QPointF(c.at));
      for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, local, w.top.mapToGlobal(QPointF(c.at)), c.button,
                      type == QEvent::MouseButtonPress ? c.button : Qt::NoButton, Qt::NoModifier);
        e.setTimestamp(Window::clock += 16);
        QCoreApplication::sendEvent(target, &e);
      }
    }
    EXPECT_EQ(told, QStringList{c.target}) << c.name;
    EXPECT_EQ(w.clicks, c.clicks) << c.name;
    PointerRouter::detach(w.outer, &outer);
  }
}

// Two competitors on one widget, as a list and its text selection are: a press that stays
// put long enough becomes the selection's, and the list never scrolls with what follows; a
// drag that leaves first stays the list's.
TEST(PointerRouterTest, ALongPressTurnsTheDragIntoASelection) {
  struct Case {
    const char* name;
    bool longPressFirst;
    const char* listSeen;
    const char* selectionSeen;
  };
  const Case cases[] = {
      {"held, then dragged", true, "down move cancel", "down move move move move up"},
      {"dragged at once", false, "down move move move move up", "down move cancel"},
  };
  for (const Case& c : cases) {
    Window w;
    Recorder list(w.inner, PointerHandler::Role::competitor, Recorder::Claims::onDrag);
    Recorder selection(w.inner, PointerHandler::Role::competitor);
    w.press({100, 200});
    w.moveTo({102, 201});  // a finger's tremble: not yet a drag
    if (c.longPressFirst) selection.claimNow();
    w.moveTo({140, 200});
    w.moveTo({180, 200});
    if (!c.longPressFirst) selection.claimNow();  // too late: the list has it
    w.moveTo({190, 200});
    w.release({190, 200});
    EXPECT_EQ(list.seen, c.listSeen) << c.name;
    EXPECT_EQ(selection.seen, c.selectionSeen) << c.name;
    PointerRouter::detach(w.inner, &list);
    PointerRouter::detach(w.inner, &selection);
  }
}

// A button inside a reading area owns its press by being a button, with no call of its
// own: the area neither toggles nor turns for it, and hears every press beside it.
TEST(PointerRouterTest, AButtonInsideAReadingAreaKeepsItsPress) {
  struct Case {
    const char* name;
    std::function<QAbstractButton*(QWidget*)> make;
    bool areaHears;
  };
  const Case cases[] = {
      {"a push button", [](QWidget* p) { return new QPushButton(QStringLiteral("购买"), p); }, false},
      {"a tool button", [](QWidget* p) { return new QToolButton(p); }, false},
      {"a disabled button",
       [](QWidget* p) {
         auto* b = new QPushButton(QStringLiteral("登录"), p);
         b->setEnabled(false);
         return b;
       },
       true},
  };
  for (const Case& c : cases) {
    Window w;
    QString heard;
    PressArea::attach(w.outer, PressOwner::readingArea,
                      {[&](const PressEvent&) { heard += "down "; }, [&](const PressEvent&) { heard += "move "; },
                       [&](const PressEvent&) { heard += "up"; }});
    QAbstractButton* button = c.make(w.inner);
    button->setGeometry(50, 120, 80, 30);
    button->show();
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });

    w.tap({140, 185});
    EXPECT_EQ(heard, c.areaHears ? "down up" : "") << c.name;
    EXPECT_EQ(clicks, c.areaHears ? 0 : 1) << c.name;
    heard.clear();
    w.tap({20, 20});
    EXPECT_EQ(heard, "down up") << c.name;
  }
}

}  // namespace
