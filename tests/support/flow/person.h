#pragma once
// A person in front of the client's window: finds what the screen shows and acts on
// it through the top-level window, as a mouse and a keyboard would.
//
// What is looked for (a Target):
//   "下载"                 a text as painted (a label, a button, a custom-painted tile), exactly
//   containing("第1章")     a painted text that contains this
//   icon("search")         an icon of the Material icon font, by its ligature name
//   named("ReadHeader")    a widget by object name
//   ….within(widget) / .nth(i)   only inside `widget`; the i-th of several, top to bottom
// "Shown" means what a person sees: painted by a visible widget, inside what its parents
// let show, ink on the window's picture there, and no other layer over most of it (the
// widget under its centre, `window->childAt`, is the one that painted it, or paints
// little there: a flat icon button lets the badge under it show).
//
// Acting: click(target) waits until the target is shown, holds still and lies uncovered
// (a sheet still sliding away above it is waited for; a layer that stays over it fails
// the step, saying what lies on top), and then presses and
// releases there through the window, where Qt delivers it to whatever lies under the
// point, as on screen. clickAt, drag, wheel and type do the same without a target.
// Every wait is for events, bounded only against a hang. Steps answer an
// AssertionResult, so that a flow reads
//   ASSERT_TRUE(me.click("我的"));
//   ASSERT_TRUE(me.waitForRoute("/sign_in"));
//   EXPECT_TRUE(me.shows(containing("第2章")));
//   me.shot("signed-in");            // build/test/flow-shots/<Suite.Case>/01-signed-in.png
// Looking at a screen by hand: write a flow that calls shot(), run it alone
//   ORVELLE_SAMPLE_MEDIA=$PWD/build/test/sample-media build/test/tests/tests_flows --gtest_filter='AccountFlow.*'
// and view the PNGs; ORVELLE_FLOW_SHOTS names another folder. A failing flow leaves
// a shot of the screen at the end ("failure.png") beside them, and describeScreen()
// lists every text shown with its place and widget (printed by a failed wait).

#include <gtest/gtest.h>

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

enum class ViewState;

namespace flow {

struct Target {
  enum class By { text, containing, icon, name };
  By by = By::text;
  QString value;
  QPointer<QWidget> scope;  // none: the whole window
  int index = 0;

  Target(const char* text) : value(QString::fromUtf8(text)) {}  // NOLINT: a text is the usual target
  Target(QString text) : value(std::move(text)) {}              // NOLINT
  Target(By how, QString what) : by(how), value(std::move(what)) {}

  Target within(QWidget* widget) const;
  Target nth(int i) const;
  QString describe() const;
};

inline Target containing(const QString& text) { return {Target::By::containing, text}; }
inline Target icon(const QString& ligature) { return {Target::By::icon, ligature}; }
inline Target named(const QString& objectName) { return {Target::By::name, objectName}; }

// One thing on screen: the widget that shows it and where, in window coordinates.
struct Seen {
  QPointer<QWidget> widget;
  QRect rect;
  QString text;
  QPoint centre() const { return rect.center(); }
};

class Sight;

class Person {
 public:
  explicit Person(QWidget* window);
  ~Person();
  Person(const Person&) = delete;
  Person& operator=(const Person&) = delete;

  QWidget* window() const { return window_; }

  // --- what the person sees
  // Targets shown now, top to bottom, left to right.
  QList<Seen> findAll(const Target& target) const;
  std::optional<Seen> find(const Target& target) const;
  bool shows(const Target& target) const { return find(target).has_value(); }
  // The name of the route on top of the root navigator ("/application", "/read_book").
  QString routeOnTop() const;
  // The widget a press at `point` reaches first (the window itself where no child is).
  QWidget* widgetAt(QPoint point) const;
  // Success when a press at `point` reaches `control` (or a widget inside it); the
  // failure names what lies on top instead.
  ::testing::AssertionResult aimsAt(QPoint point, const QWidget* control) const;
  // The widget is on screen: visible, partly inside what its parents show, and the
  // widget under the centre of that part is it or inside it. A widget of a hidden tree
  // that another widget paints scaled (a zoomable list) is seen through that widget.
  bool sees(const QWidget* widget) const;
  // A screen's face of `state` (the loading ring, the error face) shown and uncovered.
  bool showsFace(ViewState state) const;
  // Every widget of the window, with those of the hidden trees that its widgets paint in
  // their place (the items of a zoomable list, the page of a photo view).
  QList<QWidget*> widgets() const;
  template <typename T>
  QList<T*> widgets() const {
    QList<T*> out;
    for (QWidget* w : widgets())
      if (auto* t = qobject_cast<T*>(w)) out << t;
    return out;
  }
  // Every text shown, one "text @ x,y ClassName" a line: for failure messages and exploring.
  QString describeScreen() const;

  // --- waiting, for events only
  ::testing::AssertionResult waitFor(const Target& target) const;
  ::testing::AssertionResult waitUntilGone(const Target& target) const;
  ::testing::AssertionResult waitForRoute(const QString& name) const;
  ::testing::AssertionResult waitUntil(const std::function<bool()>& done, const QString& what) const;

  // --- acting through the window
  ::testing::AssertionResult click(const Target& target);
  // Two clicks as quick as a double click, once the target can be clicked.
  ::testing::AssertionResult doubleClick(const Target& target);
  void clickAt(QPoint point);
  void press(QPoint point);
  void moveTo(QPoint point);
  void release(QPoint point);
  // Press, `steps` moves `msPerStep` apart (event time stamps), release: 8 ms a fling,
  // 60 ms a slow drag that leaves no speed.
  void drag(QPoint from, QPoint to, int steps = 10, int msPerStep = 16);
  // One wheel step is 120; negative scrolls down.
  void wheel(QPoint at, int angleY);
  // Types into the widget that has the keyboard focus; fails when none has it.
  ::testing::AssertionResult type(const QString& text);
  void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

  // The window's picture saved as "<nn>-<name>.png" in this case's folder of shots; answers the path.
  QString shot(const QString& name);

 private:
  void mouse(QEvent::Type type, QPoint point, Qt::MouseButtons buttons);

  QPointer<QWidget> window_;
  std::unique_ptr<Sight> sight_;
  quint64 timestamp_ = 1'000'000;
  Qt::MouseButtons held_;
  QPoint last_;
  int shots_ = 0;
};

// The folder of the running case's shots (made on first use, emptied at the case's first shot).
QString shotFolder();

}  // namespace flow
