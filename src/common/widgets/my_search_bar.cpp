/*
 * A row with a painted search field and a classification button. A tap on the field goes through a
 * process-wide opener function, while the button pushes a named route on a navigator. The field
 * keeps its translated hint as its accessible name and paints from that, so one update on a
 * language change serves both the screen reader and the display.
 */
#include "common/widgets/my_search_bar.h"

#include "common/routers/app_pages.h"
#include "common/values/i18n/translation.h"
#include "common/widgets/elided_label.h"
#include "common/widgets/material_icon.h"
#include "platform/navigator.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <utility>

namespace {

// The function-local static is built on first use, so registration does not depend on the order in
// which other statics are initialised.
MySearchBar::SearchOpener& searchOpener() {
  static MySearchBar::SearchOpener opener;
  return opener;
}

// The rounded, translucent field: the hint in one line and a search icon.
class SearchField : public QWidget {
 public:
  SearchField(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
    setFixedHeight(MySearchBar::kFieldHeight);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(Translation::tr(QStringLiteral("search")));
    // The hint reads in the chosen language, also after a switch.
    if (Translation* translation = Translation::instance()) {
      // The field is the connection's context, so the connection ends when the field is destroyed.
      connect(translation, &Translation::changed, this, [this] {
        setAccessibleName(Translation::tr(QStringLiteral("search")));
        update();
      });
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    // Half the height makes the ends full half circles: 13.5 for a field 27 high.
    const double radius = box.height() / 2;
    p.setPen(Qt::NoPen);
    // A translucent light grey rather than white: it shows over the rank channel's white
    // header as over a banner's picture.
    p.setBrush(QColor(0xE6, 0xE6, 0xE6, 180));
    p.drawRoundedRect(box, radius, radius);
    const int icon = 18;
    // In a field 300 by 27 the icon starts at 300 - 6.75 - 18 = 275.25, and at 4.5 from the top.
    const QRectF iconBox(box.right() - radius / 2 - icon, (box.height() - icon) / 2, icon, icon);
    MaterialIcon::paint(p, iconBox, QStringLiteral("search"), QColor(0x66, 0x66, 0x66), icon);
    QFont font = p.font();
    font.setPixelSize(13);
    p.setFont(font);
    p.setPen(QColor(0x66, 0x66, 0x66));
    // Starts after the rounded end and stops 4 before the icon: 275.25 - 13.5 - 4 = 257.75 for a
    // field 300 wide. The hint is elided to that width so it cannot run under the icon.
    const QRectF textBox(radius, 0, iconBox.left() - radius - 4, box.height());
    const QString hint = accessibleName();
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               elidedLine(hint, p.fontMetrics(), static_cast<int>(textBox.width())));
  }
  void mousePressEvent(QMouseEvent* event) override {
    // A press with another button also clears the flag, so its release does not count as a tap.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The flag is cleared before the callback runs, and a release outside the field cancels the
    // tap.
    if (std::exchange(pressed_, false) && rect().contains(event->position().toPoint()) && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
  bool pressed_ = false;
};

}  // namespace

void MySearchBar::setSearchOpener(SearchOpener opener) { searchOpener() = std::move(opener); }

MySearchBar::MySearchBar(QWidget* parent)
    : QWidget(parent), field_(new SearchField([this] { openSearch(); }, this)), classify_(new QToolButton(this)) {
  MaterialIcon::applyTo(classify_, QStringLiteral("window"));
  connect(classify_, &QToolButton::clicked, this, &MySearchBar::openClassify);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  // The stretch gives the field the width that the fixed-size button leaves.
  row->addWidget(field_, 1);
  row->addWidget(classify_);
}

QSize MySearchBar::sizeHint() const { return {375, MaterialIcon::kButtonSize}; }

void MySearchBar::openSearch() {
  // Calls a copy, so the function stays alive even if the opener is replaced during the call.
  if (const SearchOpener opener = searchOpener()) opener(this);
}

void MySearchBar::openClassify() {
  // The root navigator is preferred, then the one found from this widget; with neither, the click
  // does nothing.
  platform::Navigator* navigator = platform::Navigator::root();
  if (!navigator) navigator = platform::Navigator::of(this);
  if (navigator) navigator->pushNamed(QString(AppRoutes::classify), {});
}
