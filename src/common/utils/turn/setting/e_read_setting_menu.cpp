/*
 * Draws the choice tiles and arranges them in three rows: font size, background and turn way. A
 * tap does not mark its own tile: it calls update() on the shared settings, whose changed signal
 * runs select(), and that moves the marks to the live values. A change made elsewhere through the
 * same settings object therefore shows here too. The tiles are created once in build(), each
 * remembered beside the value it stands for, and the static builders need no menu object.
 */
#include "common/utils/turn/setting/e_read_setting_menu.h"

#include "common/utils/turn/setting/setting_notifier_widget.h"
#include "common/values/i18n/translation.h"
#include "common/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>

namespace {
const QColor kCardFrom(0xF9, 0xF9, 0xF9);
const QColor kCardTo(0x33, 0x33, 0x33);
constexpr double kCorner = 10;
}  // namespace

SettingCard::SettingCard(QString text, QColor from, bool selected, bool prohibited, QWidget* parent)
    : QAbstractButton(parent), from_(from), selected_(selected), prohibited_(prohibited) {
  setText(text);
  setFixedSize(kSize, kSize);
  setCursor(prohibited ? Qt::ForbiddenCursor : Qt::PointingHandCursor);
  // A disabled button emits no clicked signal, so a prohibited tile cannot be taken by mouse or
  // keyboard.
  if (prohibited) setEnabled(false);
}

void SettingCard::setSelected(bool selected) {
  // Lets select() call this on every tile while only those whose mark moves are repainted.
  if (selected_ == selected) return;
  selected_ = selected;
  update();
}

void SettingCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box(rect());
  // The radius is a share of the tile's side; past it nothing is drawn (decal).
  QRadialGradient gradient(box.center(), gradientRadius() * kSize);
  // The radius is 36 px when selected and 360 px when not. The middle of an edge lies 18 px from
  // the centre, so there the colour is halfway to dark on a selected tile but only 5% of the way
  // on another.
  gradient.setColorAt(0, from_);
  gradient.setColorAt(1, kCardTo);
  painter.setPen(prohibited_ ? QPen(Qt::red, 1) : Qt::NoPen);
  painter.setBrush(gradient);
  // Inset by half a pixel so that the 1 px border falls wholly inside the widget instead of being
  // cut at its edge.
  painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kCorner, kCorner);
  // The pressed tint is about a quarter opaque and is laid down before the label, which keeps its
  // full colour.
  if (isDown()) painter.fillRect(box, QColor(0x5C, 0x78, 0xFF, 0x40));
  // A card that cannot be taken wears its mark in the top-left corner, stacked over the
  // tile; its label keeps to the room below the mark.
  const QRectF mark(1, 1, kProhibitedMark, kProhibitedMark);
  if (!text().isEmpty()) {
    QFont font = painter.font();
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The mark ends at y = 1 + 17 = 18, so a prohibited label is centred in the lower 18 of the 36
    // px.
    painter.drawText(prohibited_ ? box.adjusted(0, mark.bottom(), 0, 0) : box, Qt::AlignCenter, text());
  }
  if (prohibited_) MaterialIcon::paint(painter, mark, QStringLiteral("do_not_disturb"), Qt::red, kProhibitedMark);
}

QLabel* EReadSettingMenu::buildTitle(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // Plain text keeps a title containing markup characters from being read as rich text.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet(QStringLiteral("color: white;"));
  return label;
}

SettingCard* EReadSettingMenu::buildCard(const QString& text, bool selected, std::function<void()> onTap,
                                         QWidget* parent) {
  auto* card = new SettingCard(text, kCardFrom, selected, false, parent);
  // onTap must hold a function, since calling an empty std::function throws. The connection owns
  // it and goes away with the card.
  QObject::connect(card, &QAbstractButton::clicked, card, [onTap = std::move(onTap)] { onTap(); });
  return card;
}

SettingCard* EReadSettingMenu::buildBg(const QColor& color, bool selected, std::function<void()> onTap,
                                       QWidget* parent) {
  auto* card = new SettingCard(QString(), color, selected, false, parent);
  card->setContentsMargins(1, 1, 1, 0);
  QObject::connect(card, &QAbstractButton::clicked, card, [onTap = std::move(onTap)] { onTap(); });
  return card;
}

SettingCard* EReadSettingMenu::buildCardProhibit(const QString& text, QWidget* parent) {
  return new SettingCard(text, kCardFrom, false, true, parent);
}

EReadSettingMenu::EReadSettingMenu(SettingNotifierWidget* settings, QWidget* parent)
    : QWidget(parent), settings_(settings) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(40, 5, 30, 0);
  // The layout must already be installed, because build() fetches it through layout(). The tiles
  // take their first marks there, so select() is needed only for later changes.
  build();
  connect(settings, &SettingNotifierWidget::changed, this, &EReadSettingMenu::select);
}

void EReadSettingMenu::select() {
  if (!settings_) return;
  // Exact comparison is fine for 18, 19 and 20, which a double holds exactly. A stored size such
  // as 18.5 marks no tile in this row.
  for (auto [card, size] : sizes_) card->setSelected(settings_->fontSize() == size);
  for (auto [card, argb] : grounds_) card->setSelected(settings_->values().color == argb);
  for (auto [card, way] : ways_) card->setSelected(settings_->turnPagesWay() == way);
}

void EReadSettingMenu::build() {
  auto* column = static_cast<QVBoxLayout*>(layout());
  if (!settings_) return;
  // Copied into each tap handler, so a tap after the settings object is destroyed does nothing.
  QPointer<SettingNotifierWidget> s = settings_;
  auto row = [this, column](const QString& titleKey, const std::vector<QWidget*>& choices) {
    auto* line = new QWidget(this);
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(buildTitle(Translation::tr(titleKey), line));
    for (QWidget* choice : choices) {
      h->addStretch();
      // The tiles are made without a parent; from here the line owns and deletes them.
      choice->setParent(line);
      h->addWidget(choice);
    }
    column->addWidget(line);
  };
  std::vector<QWidget*> sizes;
  for (double size : {18.0, 19.0, 20.0}) {
    sizes.push_back(buildCard(
        QString::number(size), settings_->fontSize() == size,
        [s, size] {
          if (s) s->update(std::nullopt, size, std::nullopt);
        },
        nullptr));
    // The cast is sound because buildCard returned a SettingCard; the list holds QWidget pointers
    // only to suit row().
    sizes_.emplace_back(static_cast<SettingCard*>(sizes.back()), size);
  }
  row(QStringLiteral("readfontSize"), sizes);
  std::vector<QWidget*> grounds;
  for (quint32 argb : {kLightOrange, kWhite, kLightBlue}) {
    // The alpha byte is kept, so the colour handed to update() turns back into the same argb that
    // select() compares.
    const QColor color = QColor::fromRgba(argb);
    grounds.push_back(buildBg(
        color, settings_->values().color == argb,
        [s, color] {
          if (s) s->update(color, std::nullopt, std::nullopt);
        },
        nullptr));
    grounds_.emplace_back(static_cast<SettingCard*>(grounds.back()), argb);
  }
  row(QStringLiteral("readBackground"), grounds);
  std::vector<QWidget*> ways;
  // Display order differs from the stored numbers: curl (1) comes first, then cover (0), then
  // scroll (2).
  const std::pair<const char*, int> turns[] = {{"turnPageSimulation", SettingStorage::kCurl},
                                               {"turnPageCover", SettingStorage::kCover},
                                               {"turnPageDropdown", SettingStorage::kVertical}};
  for (const auto& [key, way] : turns) {
    ways.push_back(buildCard(
        Translation::tr(QString::fromLatin1(key)), settings_->turnPagesWay() == way,
        [s, way] {
          if (s) s->update(std::nullopt, std::nullopt, way);
        },
        nullptr));
    ways_.emplace_back(static_cast<SettingCard*>(ways.back()), way);
  }
  row(QStringLiteral("turnPage"), ways);
}

void EReadSettingMenu::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::gray, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}
