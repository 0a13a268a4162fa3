#pragma once
// Selecting text on a novel page or in the scroll list, and the small menu over
// the selection: "复制", "听书", "评论", "下划线". A mouse selects as a finger
// does: a long press starts the selection and the drag that follows extends it,
// so a plain drag still turns or scrolls. While text is selected the page does
// not turn and the list does not take taps. The selection competes for each
// pointer on the view: it claims one on a long press, so the list's drag loses
// it, and while text is selected it claims every press at once. Two handles at the ends of a
// selection drag its ends further or back; the menu comes back when one is let go.

#include "pages/text/text_reader_context.h"
#include "platform/pointer_router.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class Line;
class Paragraphs;
class Roll;
class QPainter;
class Section;

// The menu over a selection; an item shows only with its action.
class TextSelectionControlsToolbar : public QWidget {
  Q_OBJECT

 public:
  struct Item {
    QString label;
    std::function<void()> action;
  };
  TextSelectionControlsToolbar(std::vector<Item> items, QWidget* parent);
  QStringList labels() const;
  // Presses the item labelled so; false when there is none.
  bool press(const QString& label);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<Item> items_;
};

class TextSelection : public QObject, public platform::PointerHandler {
  Q_OBJECT

 public:
  static constexpr int kLongPressMs = 500;
  // How far around a handle a press still takes it.
  static constexpr double kHandleReach = 5;
  static constexpr double kHandleSize = 20;

  // The handle at the selection's start (left) or at its end (right).
  enum class Handle { left, right };

  // A laid-out line where the view shows it.
  struct Box {
    Line* line;
    QRectF rect;  // view coordinates
  };
  struct Host {
    QWidget* view = nullptr;
    Roll* roll = nullptr;
    TextReaderContext context;
    std::function<std::vector<Box>()> boxes;          // in display order
    std::function<std::vector<Paragraphs*>()> pages;  // what underlines and lookups search
    std::function<void()> refresh;                    // redraws the text
    std::function<void(bool)> selecting;              // the selection began (true) or ended
  };

  explicit TextSelection(Host host);
  ~TextSelection() override;

  bool active() const { return anchor_.has_value() && focus_.has_value(); }
  QString selectedText() const;
  // The selected part of `line` as positions in its text, or none.
  std::optional<std::pair<int, int>> rangeIn(const Line* line) const;
  // The section that holds the whole selection, or null.
  Section* findSection() const;
  TextSelectionControlsToolbar* toolbar() const { return toolbar_; }
  // Paints the selected part of each line the view shows, and the handles.
  void paint(QPainter& painter, const std::vector<Box>& shown) const;
  // Where a handle is drawn and taken hold of, in view coordinates; none without a selection.
  std::optional<QRectF> handleRect(Handle handle) const;
  // The point of the text a handle stands for: the bottom of its end of the selection.
  static QPointF handleAnchor(Handle handle);
  // The handle's shape in a box of kHandleSize: a circle with one square quarter, towards the text.
  static void paintHandle(QPainter& painter, Handle handle, const QRectF& box, const QColor& color);

  // Starts a selection at a view point, as a long press there does; extends it.
  void beginAt(QPointF point);
  void extendTo(QPointF point);
  // Shows the menu for the selection.
  void showToolbar();
  void clear();

  void copy();
  void listen();
  void comment();
  void underline();

  Role pointerDown(const platform::PointerEvent& event) override;
  void pointerMove(const platform::PointerEvent& event) override;
  void pointerUp(const platform::PointerEvent& event) override;
  void pointerCancel(const platform::PointerEvent& event) override;

 private:
  struct Position {
    int order = 0;  // index in the boxes
    int index = 0;  // position in the line's text
  };
  // The place between two characters nearest `point` (where a handle puts an end).
  std::optional<Position> positionAt(QPointF point) const;
  // The character painted under `point` (what a press and its drag take).
  std::optional<Position> characterAt(QPointF point) const;
  // The box nearest `point` and the place in its line that `along` finds for the x.
  std::optional<Position> locate(QPointF point, int (*along)(const std::vector<double>& xs, double x)) const;
  std::pair<Position, Position> ordered() const;
  std::vector<Box> selectedBoxes() const;
  // The view point of a position, at the bottom of its line.
  QPointF pointOf(const Position& position) const;
  std::optional<Handle> handleAt(QPointF point) const;
  void dragHandle(QPointF point);
  void takeWholly(int pointer);

  Host host_;
  QTimer longPress_;
  std::optional<int> pointer_;  // the pointer followed
  std::optional<QPointF> pressedAt_;
  bool extending_ = false;
  std::optional<Position> anchor_;
  std::optional<Position> focus_;
  // The character the long press took: the drag that follows keeps it selected.
  std::optional<Position> pressed_;
  std::vector<Box> boxes_;  // taken when the selection began
  // The end a handle drag moves (anchor_ or focus_), and where in the handle it was taken.
  std::optional<Position>* dragged_ = nullptr;
  QPointF grab_;
  QPointer<TextSelectionControlsToolbar> toolbar_;
};
