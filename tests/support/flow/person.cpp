#include "support/flow/person.h"

#include "common/utils/list/view_state.h"
#include "common/widgets/state_stack.h"
#include "platform/animation_controller.h"
#include "platform/navigator.h"
#include "platform/scaled_host.h"
#include "platform/scroll_notification.h"
#include "support/async.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGraphicsEffect>
#include <QImage>
#include <QLabel>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QTest>
#include <QTextItem>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>

namespace flow {

namespace {

const QString kIconFont = QStringLiteral("Material Icons");

// A text as one widget painted it: one line of one widget, its runs of script and
// font joined. `rect` is in window coordinates, cut to what the widget's parents show.
struct Painted {
  QPointer<QWidget> widget;
  QString text;
  bool icon = false;
  QRect rect;
};

// A paint engine that keeps the texts drawn through it, where the painter put them.
class TextRecorder final : public QPaintEngine {
 public:
  struct Item {
    QString text;
    bool icon;
    QRectF rect;
  };

  TextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  // Nothing but texts is kept.
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
  void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
  void drawPath(const QPainterPath&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawRects(const QRectF*, int) override {}
  void drawLines(const QLineF*, int) override {}
  void drawEllipse(const QRectF&) override {}
  void drawPoints(const QPointF*, int) override {}
  void drawTextItem(const QPointF& p, const QTextItem& item) override {
    const QRectF local(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
    items.append({item.text(), item.font().family() == kIconFont, state->transform().mapRect(local)});
  }
  Type type() const override { return QPaintEngine::User; }

  QList<Item> items;
};

class TextDevice final : public QPaintDevice {
 public:
  explicit TextDevice(QSize size) : size_(size) {}
  ~TextDevice() override = default;
  QPaintEngine* paintEngine() const override { return &recorder; }
  mutable TextRecorder recorder;

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
        return size_.width();
      case PdmHeight:
        return size_.height();
      case PdmWidthMM:
        return size_.width() * 254 / 960;
      case PdmHeightMM:
        return size_.height() * 254 / 960;
      case PdmNumColors:
        return INT_MAX;
      case PdmDepth:
        return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return 96;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return int(QPaintDevice::devicePixelRatioFScale());
    }
    return 0;
  }

 private:
  QSize size_;
};

QList<QWidget*> visibleWidgets(QWidget* window) {
  QList<QWidget*> shown{window};
  for (QWidget* w : window->findChildren<QWidget*>())
    if (w->isVisible() && w->window() == window) shown << w;
  return shown;
}

// The part of `w` its parents let show, in window coordinates.
QRect shownRect(const QWidget* w, const QWidget* window) {
  const QRect visible = w->visibleRegion().boundingRect();
  return QRect(w->mapTo(window, visible.topLeft()), visible.size());
}

// What a widget says it shows, for one whose picture passes through an effect.
QString declaredText(const QWidget* w) {
  if (const auto* button = qobject_cast<const QAbstractButton*>(w)) return button->text();
  if (const auto* label = qobject_cast<const QLabel*>(w)) return label->text();
  return {};
}

// A widget of a hidden tree that a widget of the window paints scaled in its place (a
// zoomable list, a photo view): the owner, and the part of the widget it shows, in
// window coordinates. No owner for a widget of no such tree.
std::pair<QWidget*, QRect> shownThroughOwner(const QWidget* w, const QWidget* window) {
  QWidget* host = w->window();
  QWidget* owner = platform::logicalParent(host);
  if (!owner || owner->window() != window) return {nullptr, {}};
  const auto* scaled = owner->findChild<platform::ScaledHost*>(QString(), Qt::FindDirectChildrenOnly);
  if (!scaled || scaled->host() != host) return {nullptr, {}};
  // The hidden window has no visible region of its own: clip by the parents' boxes.
  QRect inHost(w->mapTo(host, QPoint()), w->size());
  for (const QWidget* p = w->parentWidget(); p && p != host; p = p->parentWidget())
    inHost &= QRect(p->mapTo(host, QPoint()), p->size());
  const QRect inOwner = scaled->ownerToHost().inverted().mapRect(QRectF(inHost)).toAlignedRect() & owner->rect();
  if (inOwner.isEmpty()) return {owner, {}};
  return {owner, QRect(owner->mapTo(window, inOwner.topLeft()), inOwner.size()) & shownRect(owner, window)};
}

// Every text the visible widgets paint, each widget painted alone so that its texts
// are known to be its own.
QList<Painted> paintedTexts(QWidget* window) {
  QList<Painted> lines;
  for (QWidget* w : visibleWidgets(window)) {
    const QRect shown = shownRect(w, window);
    if (shown.isEmpty()) continue;
    if (w->graphicsEffect() && w->graphicsEffect()->isEnabled()) {
      const QString text = declaredText(w);
      if (!text.trimmed().isEmpty()) lines.append({w, text, w->font().family() == kIconFont, shown});
      continue;
    }
    TextDevice device(window->size());
    w->render(&device, w->mapTo(window, QPoint()), QRegion(), QWidget::RenderFlags());
    // Runs that continue one another on one line make one text.
    QList<TextRecorder::Item> joined;
    for (const TextRecorder::Item& item : device.recorder.items) {
      if (!joined.isEmpty()) {
        TextRecorder::Item& last = joined.last();
        if (last.icon == item.icon && qAbs(last.rect.top() - item.rect.top()) < 3 &&
            qAbs(last.rect.right() - item.rect.left()) < 2) {
          last.text += item.text;
          last.rect = last.rect.united(item.rect);
          continue;
        }
      }
      joined << item;
    }
    for (const TextRecorder::Item& item : joined) {
      const QRect rect = item.rect.toAlignedRect() & shown;
      if (!item.text.trimmed().isEmpty() && !rect.isEmpty()) lines.append({w, item.text, item.icon, rect});
    }
  }
  return lines;
}

// Whether the layers that lie over `painter` at `rect` hide it: the widget under the
// point and its parents below the one that holds `painter` too, each painted alone,
// cover most of the rect. A flat button over a badge lets it show.
bool hides(QWidget* window, QWidget* under, const QWidget* painter, const QRect& rect) {
  if (rect.isEmpty()) return true;
  QImage cover(rect.size(), QImage::Format_ARGB32_Premultiplied);
  cover.fill(Qt::transparent);
  {
    QPainter p(&cover);
    for (QWidget* layer = under; layer && layer != window && !layer->isAncestorOf(painter);
         layer = layer->parentWidget())
      layer->render(&p, layer->mapTo(window, QPoint()) - rect.topLeft(), QRegion(), QWidget::RenderFlags());
  }
  int covered = 0;
  for (int y = 0; y < cover.height(); ++y)
    for (int x = 0; x < cover.width(); ++x) covered += qAlpha(cover.pixel(x, y)) > 0 ? 1 : 0;
  return covered * 2 > cover.width() * cover.height();
}

bool inside(const QWidget* w, const QWidget* scope) { return !scope || w == scope || scope->isAncestorOf(w); }

// A press that reaches `under` is a press on `control`: it is the control, inside it, or
// a parent that the press falls through to (the control lets pointers pass).
bool reaches(const QWidget* under, const QWidget* control) {
  return under == control || control->isAncestorOf(under) || under->isAncestorOf(control);
}

QString describeWidget(const QWidget* w) {
  if (!w) return QStringLiteral("nothing");
  QString text = QString::fromLatin1(w->metaObject()->className());
  if (!w->objectName().isEmpty()) text += QStringLiteral(" '%1'").arg(w->objectName());
  QString shown;
  if (const auto* button = qobject_cast<const QAbstractButton*>(w)) shown = button->text();
  if (const auto* label = qobject_cast<const QLabel*>(w)) shown = label->text();
  if (!shown.isEmpty()) text += QStringLiteral(" \"%1\"").arg(shown.left(40));
  // The page or layer it belongs to.
  QStringList chain;
  for (const QWidget* p = w->parentWidget(); p && !p->isWindow() && chain.size() < 4; p = p->parentWidget())
    chain << QString::fromLatin1(p->metaObject()->className()) +
                 (p->objectName().isEmpty() ? QString() : QStringLiteral("'%1'").arg(p->objectName()));
  if (!chain.isEmpty()) text += QStringLiteral(" in ") + chain.join(QStringLiteral(" < "));
  return text;
}

// Whether the window's picture has more than one colour in `rect`: a text shown leaves
// ink; a text painted under a blank layer or by a broken effect does not.
bool hasInk(const QImage& picture) {
  const QRect r = picture.rect();
  if (r.isEmpty()) return false;
  const QRgb first = picture.pixel(r.topLeft());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (picture.pixel(x, y) != first) return true;
  return false;
}

// Whether `w` or a parent of it is being moved or faded right now.
bool moving(const QWidget* w) {
  for (const QObject* o = w; o; o = o->parent()) {
    for (const auto* a : o->findChildren<platform::AnimationController*>(Qt::FindDirectChildrenOnly))
      if (a->isAnimating()) return true;
    for (const auto* a : o->findChildren<QAbstractAnimation*>(Qt::FindDirectChildrenOnly))
      if (a->state() == QAbstractAnimation::Running && a->loopCount() != -1) return true;
  }
  return false;
}

}  // namespace

// The texts of the window, painted again only once the window has painted since.
class Sight final : public QObject {
 public:
  explicit Sight(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
  ~Sight() override { qApp->removeEventFilter(this); }

  const QList<Painted>& texts() {
    if (changed_ && window_) {
      looking_ = true;
      texts_ = paintedTexts(window_);
      looking_ = false;
      changed_ = false;
    }
    return texts_;
  }
  // The next look reads the widgets afresh, whether or not they have painted since: a
  // list scrolled by a step whose paint is still due shows its rows elsewhere already.
  void forget() { changed_ = true; }
  // The window's picture of `rect`.
  QImage picture(const QRect& rect) {
    looking_ = true;
    QImage image = window_->grab(rect).toImage();
    looking_ = false;
    return image;
  }
  bool hides(QWidget* under, const QWidget* painter, const QRect& rect) {
    looking_ = true;
    const bool hidden = flow::hides(window_, under, painter, rect);
    looking_ = false;
    return hidden;
  }
  // Paints of the look itself (and of grabs while looking) change nothing.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!looking_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == window_)
      changed_ = true;
    return false;
  }

 private:
  QPointer<QWidget> window_;
  QList<Painted> texts_;
  bool changed_ = true;
  bool looking_ = false;
};

namespace {

struct Candidate {
  Seen seen;
  QString hidden;  // why the person cannot see it; empty: shown
};

QList<Candidate> candidates(QWidget* window, const Target& target, Sight& sight) {
  QList<Candidate> found;
  const auto add = [&](QWidget* w, QRect rect, const QString& text) {
    if (!inside(w, target.scope) || rect.isEmpty()) return;
    found.append(Candidate{Seen{w, rect, text}, QString()});
  };
  if (target.by == Target::By::name) {
    for (QWidget* w : visibleWidgets(window))
      if (w->objectName() == target.value) add(w, shownRect(w, window), target.value);
  } else {
    const bool icon = target.by == Target::By::icon;
    QSet<const QWidget*> painters;
    for (const Painted& p : sight.texts()) {
      if (!p.widget || p.icon != icon) continue;
      const QString text = p.text.simplified();
      const bool match = target.by == Target::By::containing ? text.contains(target.value) : text == target.value;
      if (!match) continue;
      add(p.widget, p.rect, p.text);
      painters.insert(p.widget);
    }
    // Icon buttons may draw their glyph from a picture kept at rest.
    if (icon) {
      for (QWidget* w : visibleWidgets(window)) {
        const auto* button = qobject_cast<QAbstractButton*>(w);
        if (button && !painters.contains(w) && button->text() == target.value && button->font().family() == kIconFont)
          add(w, shownRect(w, window), target.value);
      }
    }
  }
  for (Candidate& c : found) {
    QWidget* under = window->childAt(c.seen.centre());
    if (!under) under = window;
    if (!reaches(under, c.seen.widget) && sight.hides(under, c.seen.widget, c.seen.rect)) {
      c.hidden = QStringLiteral("covered by ") + describeWidget(under);
    } else if (!hasInk(sight.picture(c.seen.rect))) {
      c.hidden = QStringLiteral("painted blank on the window");
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
    return a.seen.rect.top() != b.seen.rect.top() ? a.seen.rect.top() < b.seen.rect.top()
                                                  : a.seen.rect.left() < b.seen.rect.left();
  });
  return found;
}

QString rectText(const QRect& r) {
  return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

::testing::AssertionResult failure(const QString& message) {
  return ::testing::AssertionFailure() << message.toStdString();
}

// Bound of every wait: ends a hung flow, never reached on a loaded machine.
constexpr int kWaitMs = 60'000;

}  // namespace

Target Target::within(QWidget* widget) const {
  Target t = *this;
  t.scope = widget;
  return t;
}

Target Target::nth(int i) const {
  Target t = *this;
  t.index = i;
  return t;
}

QString Target::describe() const {
  QString what;
  switch (by) {
    case By::text:
      what = QStringLiteral("the text \"%1\"").arg(value);
      break;
    case By::containing:
      what = QStringLiteral("a text containing \"%1\"").arg(value);
      break;
    case By::icon:
      what = QStringLiteral("the icon \"%1\"").arg(value);
      break;
    case By::name:
      what = QStringLiteral("the widget named '%1'").arg(value);
      break;
  }
  if (index > 0) what += QStringLiteral(" (#%1)").arg(index + 1);
  if (scope) what += QStringLiteral(" inside ") + describeWidget(scope);
  return what;
}

Person::Person(QWidget* window) : window_(window), sight_(std::make_unique<Sight>(window)) {}

Person::~Person() = default;

QList<Seen> Person::findAll(const Target& target) const {
  QList<Seen> shown;
  for (const Candidate& c : candidates(window_, target, *sight_))
    if (c.hidden.isEmpty()) shown << c.seen;
  return shown;
}

std::optional<Seen> Person::find(const Target& target) const {
  const QList<Seen> all = findAll(target);
  if (target.index >= all.size()) return std::nullopt;
  return all[target.index];
}

QString Person::routeOnTop() const {
  const platform::Navigator* navigator = platform::Navigator::root();
  return navigator && navigator->current() ? navigator->current()->name() : QString();
}

QWidget* Person::widgetAt(QPoint point) const {
  QWidget* under = window_->childAt(point);
  return under ? under : window_.data();
}

::testing::AssertionResult Person::aimsAt(QPoint point, const QWidget* control) const {
  QWidget* under = widgetAt(point);
  if (control && reaches(under, control)) return ::testing::AssertionSuccess();
  return failure(QStringLiteral("a press at (%1,%2) aimed at %3 reaches %4 lying on top")
                     .arg(point.x())
                     .arg(point.y())
                     .arg(describeWidget(control), describeWidget(under)));
}

QList<QWidget*> Person::widgets() const {
  QList<QWidget*> out;
  for (QWidget* w : QApplication::allWidgets()) {
    for (QWidget* x = w; x; x = platform::logicalParent(x)) {
      if (x == window_) {
        out << w;
        break;
      }
    }
  }
  return out;
}

bool Person::sees(const QWidget* widget) const {
  if (!widget || !widget->isVisible()) return false;
  if (widget->window() != window_) {
    // Painted by another widget: seen where that one shows it and nothing lies over it.
    const auto [owner, rect] = shownThroughOwner(widget, window_);
    return owner && !rect.isEmpty() && reaches(widgetAt(rect.center()), owner);
  }
  const QRect rect = shownRect(widget, window_);
  return !rect.isEmpty() && reaches(widgetAt(rect.center()), widget);
}

bool Person::showsFace(ViewState state) const {
  for (const StateStack* stack : window_->findChildren<StateStack*>())
    if (stack->state() == state && sees(stack->current())) return true;
  return false;
}

QString Person::describeScreen() const {
  QStringList lines;
  lines << QStringLiteral("route on top: %1").arg(routeOnTop());
  for (const Painted& p : sight_->texts()) {
    if (!p.widget) continue;
    QWidget* under = widgetAt(p.rect.center());
    lines << QStringLiteral("  %1%2 @ %3 %4%5")
                 .arg(p.icon ? QStringLiteral("icon ") : QString(), p.text.simplified().left(60), rectText(p.rect),
                      QString::fromLatin1(p.widget->metaObject()->className()),
                      reaches(under, p.widget) ? QString()
                      : sight_->hides(under, p.widget, p.rect)
                          ? QStringLiteral(" [covered by %1]").arg(describeWidget(under))
                          : QStringLiteral(" [seen through %1, which takes the press]").arg(describeWidget(under)));
    if (lines.size() > 120) {
      lines << QStringLiteral("  …");
      break;
    }
  }
  return lines.join(QLatin1Char('\n'));
}

::testing::AssertionResult Person::waitUntil(const std::function<bool()>& done, const QString& what) const {
  if (testing_support::spinUntil(done, kWaitMs)) return ::testing::AssertionSuccess();
  return failure(QStringLiteral("waited in vain for %1\n%2").arg(what, describeScreen()));
}

::testing::AssertionResult Person::waitFor(const Target& target) const {
  if (testing_support::spinUntil([&] { return find(target).has_value(); }, kWaitMs))
    return ::testing::AssertionSuccess();
  QStringList hidden;
  for (const Candidate& c : candidates(window_, target, *sight_))
    hidden << QStringLiteral("  painted at %1 by %2 but %3")
                  .arg(rectText(c.seen.rect), describeWidget(c.seen.widget), c.hidden);
  return failure(QStringLiteral("%1 is not shown%2\n%3")
                     .arg(target.describe(),
                          hidden.isEmpty() ? QString() : QStringLiteral(":\n") + hidden.join(QLatin1Char('\n')),
                          describeScreen()));
}

::testing::AssertionResult Person::waitUntilGone(const Target& target) const {
  return waitUntil([&] { return !find(target).has_value(); }, target.describe() + QStringLiteral(" to go"));
}

::testing::AssertionResult Person::waitForRoute(const QString& name) const {
  return waitUntil([&] { return routeOnTop() == name; }, QStringLiteral("the route %1 on top").arg(name));
}

::testing::AssertionResult Person::doubleClick(const Target& target) {
  // The first click once the target can take it; the second at once where the first landed.
  ::testing::AssertionResult first = click(target);
  if (!first) return first;
  timestamp_ += 60;
  press(last_);
  timestamp_ += 60;
  release(last_);
  testing_support::runPendingSteps();
  return first;
}

::testing::AssertionResult Person::click(const Target& target) {
  // Shown, in the same place as at the look before (not sliding or fading in), enabled
  // and uncovered: a person waits for a sheet that is still sliding away above it, and
  // for a greyed button (a price not come yet) to turn live.
  std::optional<Seen> seen;
  QRect before;
  const bool settled = testing_support::spinUntil(
      [&] {
        // Where things are now, not where they were last painted: the press lands on
        // what is there at this moment.
        sight_->forget();
        seen = find(target);
        const bool still = seen && seen->rect == before && !moving(seen->widget);
        before = seen ? seen->rect : QRect();
        return still && seen->widget && seen->widget->isEnabled() && aimsAt(seen->centre(), seen->widget);
      },
      kWaitMs);
  if (!settled) {
    ::testing::AssertionResult shown = waitFor(target);
    if (!shown) return shown;
    if (seen && seen->widget) {
      ::testing::AssertionResult aimed = aimsAt(seen->centre(), seen->widget);
      if (!aimed) return aimed;
      if (!seen->widget->isEnabled()) return failure(target.describe() + QStringLiteral(" stays disabled"));
    }
    return failure(target.describe() + QStringLiteral(" never holds still"));
  }
  clickAt(seen->centre());
  return ::testing::AssertionSuccess();
}

void Person::mouse(QEvent::Type type, QPoint point, Qt::MouseButtons buttons) {
  last_ = point;
  qt_handleMouseEvent(window_->windowHandle(), QPointF(point), window_->mapToGlobal(QPointF(point)), buttons,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, type, Qt::NoModifier, int(timestamp_));
}

void Person::clickAt(QPoint point) {
  // Well apart from the click before, so that no double click is made of the two.
  timestamp_ += 1000;
  moveTo(point);
  press(point);
  timestamp_ += 60;
  release(point);
  testing_support::runPendingSteps();
}

void Person::press(QPoint point) {
  held_ = Qt::LeftButton;
  mouse(QEvent::MouseButtonPress, point, held_);
}

void Person::moveTo(QPoint point) { mouse(QEvent::MouseMove, point, held_); }

void Person::release(QPoint point) {
  held_ = Qt::NoButton;
  mouse(QEvent::MouseButtonRelease, point, held_);
}

void Person::drag(QPoint from, QPoint to, int steps, int msPerStep) {
  timestamp_ += 1000;
  moveTo(from);
  press(from);
  for (int i = 1; i <= steps; ++i) {
    timestamp_ += msPerStep;
    moveTo(from + (to - from) * i / steps);
  }
  release(to);
  testing_support::runPendingSteps();
}

void Person::wheel(QPoint at, int angleY) {
  timestamp_ += 100;
  // Qt passes a sent wheel event to no parent; a wheel on screen goes up from the
  // widget under the pointer until one takes it.
  for (QWidget* target = widgetAt(at); target; target = target->isWindow() ? nullptr : target->parentWidget()) {
    QWheelEvent e(target->mapFrom(window_, QPointF(at)), window_->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, angleY),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    e.setTimestamp(timestamp_);
    e.setAccepted(false);
    QApplication::sendEvent(target, &e);
    if (e.isAccepted()) break;
  }
  testing_support::runPendingSteps();
}

::testing::AssertionResult Person::type(const QString& text) {
  QWidget* focus = window_->focusWidget();
  if (!focus || !focus->hasFocus())
    return failure(QStringLiteral("no field has the keyboard focus: \"%1\" would go nowhere").arg(text));
  for (const QChar c : text) {
    const int code = c.unicode() < 128 && c.isLetterOrNumber() ? c.toUpper().unicode() : 0;
    qt_handleKeyEvent(window_->windowHandle(), QEvent::KeyPress, code, Qt::NoModifier, QString(c));
    qt_handleKeyEvent(window_->windowHandle(), QEvent::KeyRelease, code, Qt::NoModifier, QString(c));
  }
  testing_support::runPendingSteps();
  return ::testing::AssertionSuccess();
}

void Person::key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QTest::keyClick(window_->windowHandle(), key, modifiers);
  testing_support::runPendingSteps();
}

QString shotFolder() {
  static QString folderCase;
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const QString name =
      info ? QStringLiteral("%1.%2").arg(QString::fromUtf8(info->test_suite_name()), QString::fromUtf8(info->name()))
           : QStringLiteral("none");
  QString root = qEnvironmentVariable("ORVELLE_FLOW_SHOTS");
  // The test programs live in <build>/tests.
  if (root.isEmpty()) root = QCoreApplication::applicationDirPath() + QStringLiteral("/../flow-shots");
  QDir folder(root + QLatin1Char('/') + QString(name).replace(QLatin1Char('/'), QLatin1Char('_')));
  if (folderCase != name) {
    folderCase = name;
    folder.removeRecursively();
    folder.mkpath(QStringLiteral("."));
  }
  return folder.path();
}

QString Person::shot(const QString& name) {
  const QString path =
      QStringLiteral("%1/%2-%3.png").arg(shotFolder()).arg(++shots_, 2, 10, QLatin1Char('0')).arg(name);
  window_->grab().save(path);
  return path;
}

}  // namespace flow
