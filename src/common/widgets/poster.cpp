/*
 * Shows a book's poster, renders it to a PNG and shares it, then takes it down. pop() puts a
 * Poster in the overlay; its first show queues the reading of the pixel ratio and starts
 * coverWait_, whose timeout runs share(). That calls shareOnce() up to twice, each time rendering,
 * saving and sharing, and at the end shows a tip and removes the overlay. PosterCard computes its
 * PosterLayout once, in its constructor, and both the screen and the file are painted from it by
 * the same paintEvent().
 */
#include "common/widgets/poster.h"

#include <QBuffer>
#include <QDir>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QShowEvent>
#include <QTextLayout>
#include <QUrl>

#include <algorithm>
#include <utility>

#include "common/utils/tools/overlay_manager.h"
#include "common/utils/tools/tips.h"
#include "common/values/domain_config.h"
#include "common/values/styles.h"
#include "common/widgets/elided_label.h"
#include "common/widgets/network_picture.h"
#include "common/widgets/p_network_image.h"
#include "common/widgets/poster_style.h"
#include "platform/clock.h"
#include "platform/file_utils.h"
#include "platform/logger.h"
#include "platform/qr_code.h"
#include "platform/share.h"

namespace {

const QString kCaption = QStringLiteral("长识别二维码\n查看详情");
const QString kLogoAsset = QStringLiteral(":/assets/images/logo.png");
using namespace poster_style;

QFont fontOf(int pixelSize, QFont::Weight weight) {
  QFont font;
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  return font;
}

// The lines of `text` at `width`, at most `maxLines`; the last one cut with an
// ellipsis when text is left over. An empty text gives one empty line.
QStringList fittedLines(const QString& text, const QFont& font, double width, int maxLines) {
  QString flat = text;
  // One character for one, so the positions the layout reports also hold in `text`.
  flat.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(flat, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  while (layout.lineCount() < maxLines) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
  }
  layout.endLayout();
  QStringList lines;
  for (int i = 0; i < layout.lineCount(); ++i) {
    const QTextLine line = layout.lineAt(i);
    lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
  }
  // Keeps lineAt() below from index -1 when no line was laid out, as with maxLines 0.
  if (lines.isEmpty()) return {QString()};
  const QTextLine last = layout.lineAt(layout.lineCount() - 1);
  const int laidOut = last.textStart() + last.textLength();
  if (laidOut < text.size()) {
    // Starts again from the last line's first character, with line breaks turned into spaces:
    // "a\nb\nc" in two lines has "b\nc" left from index 2, which becomes "b c" before it is cut to
    // the width.
    lines.back() = elidedLine(text.mid(last.textStart()).simplified(), QFontMetricsF(font), width);
  }
  return lines;
}

// The dark veil over the window, with the card's shadow on it.
class PosterVeil : public QWidget {
 public:
  explicit PosterVeil(QWidget* parent) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, qRound(255 * Poster::kVeilOpacity)));
    // The card is a child of the veil and so paints after it, covering the middle of the rings.
    const QWidget* card = findChild<PosterCard*>();
    if (!card) return;
    // A soft shadow: a few widening, fading rounded rectangles below the card.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Largest ring first. Each reaches i pixels past the card and sits 2 pixels lower: i = 3 gives
    // 3 at the sides, 1 above, 5 below and a corner radius of 6 + 3 = 9. Rings overlap most close
    // to the card, which makes the shadow strongest there.
    for (int i = kShadowRings; i >= 1; --i) {
      p.setBrush(kShadowRing);
      p.drawRoundedRect(QRectF(card->geometry()).adjusted(-i, -i + 2, i, i + 2), PosterCard::kCornerRadius + i,
                        PosterCard::kCornerRadius + i);
    }
  }
};

}  // namespace

// compute() measures with these fonts and paintEvent() draws with them; a different font in either
// place would make the fitted lines too long or too short. They are built on first use, not at
// program start.
const QFont& PosterLayout::titleFont() {
  static const QFont font = fontOf(kTitleFontSize, QFont::Medium);
  return font;
}

const QFont& PosterLayout::descFont() {
  static const QFont font = fontOf(kTextFontSize, QFont::Light);
  return font;
}

const QFont& PosterLayout::captionFont() {
  static const QFont font = fontOf(kTextFontSize, QFont::ExtraLight);
  return font;
}

// Stacks cover, title, description and divider from the top; the QR code, caption and logo share
// the row that remains. A second line of description therefore makes that row lower.
PosterLayout PosterLayout::compute(const QString& title, const QString& desc, QSizeF logoSize) {
  PosterLayout l;
  // 480 * 5 / 8 = 300, as much as the card's width, so the cover is square; the text below it has
  // 300 - 2 * 10 = 280 pixels.
  const double coverHeight = kHeight * 5.0 / 8.0;
  const double inner = kWidth - 2.0 * kMargin;
  l.cover = QRectF(0, 0, kWidth, coverHeight);

  // Text boxes are as high as their lines in the taller CJK face, so nothing is clipped.
  const QFontMetricsF titleMetrics(titleFont());
  l.title = QRectF(kMargin, coverHeight, inner, TextMetrics::lineHeight(titleFont()));
  l.shownTitle = elidedLine(title, titleMetrics, inner);

  l.shownDesc = fittedLines(desc, descFont(), inner, 2);
  l.desc = QRectF(kMargin, l.title.bottom(), inner, TextMetrics::lineHeight(descFont()) * l.shownDesc.size());

  // The line runs through the middle of a band kDividerHeight high, and the row begins below that
  // band.
  l.dividerY = l.desc.bottom() + kDividerHeight / 2;
  const QRectF row(kMargin, l.desc.bottom() + kDividerHeight, inner,
                   kHeight - kMargin - l.desc.bottom() - kDividerHeight);

  // The code is as high as the row allows, up to kQrSide; tall fonts can leave a negative row
  // height, which becomes 0.
  const double side = std::clamp(row.height(), 0.0, kQrSide);
  l.qr = QRectF(row.left(), row.center().y() - side / 2, side, side);

  // Keeps the logo's proportions: 200 by 100 gives a height of half kLogoWidth. The check also
  // avoids dividing by zero when the logo did not load.
  const double logoHeight = logoSize.isEmpty() ? 0 : kLogoWidth * logoSize.height() / logoSize.width();
  l.logo = QRectF(row.right() - kLogoWidth, row.center().y() - logoHeight / 2, kLogoWidth, logoHeight);

  // Two lines, for the line break in kCaption.
  const double captionHeight = TextMetrics::lineHeight(captionFont()) * 2;
  const double captionLeft = l.qr.right() + kCaptionGap;
  l.caption = QRectF(captionLeft, row.center().y() - captionHeight / 2,
                     std::max(0.0, l.logo.left() - kCaptionGap - captionLeft), captionHeight);
  return l;
}

PosterCard::PosterCard(const QString& bookId, const QString& cover, QString desc, QString title, QWidget* parent)
    : QWidget(parent),
      desc_(std::move(desc)),
      title_(std::move(title)),
      qrText_(Poster::qrText(DomainConfig::webDomain(), bookId)),
      logo_(kLogoAsset) {
  setFixedSize(PosterLayout::kWidth, PosterLayout::kHeight);
  // When the text cannot be encoded qr_ stays null and paintEvent() leaves its place blank.
  if (auto code = platform::QrCode::encode(qrText_.toUtf8())) qr_ = std::make_unique<platform::QrCode>(*code);
  // Comes before the cover, because fit() below needs the size of the cover's box.
  layout_ = PosterLayout::compute(title_, desc_, logo_.size());

  // Matches "https" as well; any other text that is not empty is read as a local file, at once and
  // on this thread.
  if (cover.startsWith(QLatin1String("http"))) {
    // From memory at once when the details page has shown it, else the card follows the fetch.
    picture_ = std::make_unique<NetworkPicture>(this, cover, [this](bool ok) {
      if (ok) setCover(picture_->image());
    });
    picture_->fit(layout_.cover.size());
  } else if (!cover.isEmpty()) {
    QImageReader reader(cover);
    // Turns photos upright by the orientation stored in the file.
    reader.setAutoTransform(true);
    setCover(reader.read());
  }
}

// Defined here because the header only declares QrCode, and unique_ptr needs the whole type to
// delete it.
PosterCard::~PosterCard() = default;

// A null image, as from an unreadable file, leaves the placeholder in place. A local cover is set
// inside the constructor, before anyone can connect to coverChanged, so callers should ask
// hasCover() first.
void PosterCard::setCover(QImage image) {
  if (image.isNull()) return;
  cover_ = std::move(image);
  update();
  emit coverChanged();
}

std::optional<QByteArray> PosterCard::toPng(qreal pixelRatio) {
  QImage image((QSizeF(size()) * pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return std::nullopt;
  // At ratio 2 the image has 600 by 960 pixels, yet the painter still works in the card's 300 by
  // 480 units.
  image.setDevicePixelRatio(pixelRatio);
  image.fill(Qt::transparent);
  // DrawChildren alone leaves out the window background, so the corners outside the rounded shape
  // stay transparent in the file.
  render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return std::nullopt;
  return bytes;
}

void PosterCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
  // Set before anything is drawn, so the cover's upper corners are rounded too.
  p.setClipPath(shape);
  p.fillRect(rect(), Qt::white);

  if (hasCover()) {
    paintCover(p, layout_.cover, cover_);
  } else {
    p.fillRect(layout_.cover, kPlaceholder);
  }

  p.setFont(PosterLayout::titleFont());
  p.setPen(kTitleColor);
  p.drawText(layout_.title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, layout_.shownTitle);

  p.setFont(PosterLayout::descFont());
  p.setPen(kTextColor);
  // Undoes the multiplication in compute(): the box's height over its number of lines is one
  // line's height.
  const double lineHeight = layout_.desc.height() / std::max<qsizetype>(1, layout_.shownDesc.size());
  for (int i = 0; i < layout_.shownDesc.size(); ++i) {
    const QRectF line(layout_.desc.left(), layout_.desc.top() + i * lineHeight, layout_.desc.width(), lineHeight);
    p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, layout_.shownDesc.at(i));
  }

  p.setPen(QPen(kDivider, 1));
  p.drawLine(QPointF(PosterLayout::kMargin, layout_.dividerY),
             QPointF(PosterLayout::kWidth - PosterLayout::kMargin, layout_.dividerY));

  if (qr_) {
    // Scanners need a light margin round the code, so it is drawn inset within its white box.
    qr_->paint(p, layout_.qr.adjusted(kQrQuietZone, kQrQuietZone, -kQrQuietZone, -kQrQuietZone));
  }
  p.setFont(PosterLayout::captionFont());
  p.setPen(kTextColor);
  p.drawText(layout_.caption, Qt::AlignLeft | Qt::AlignVCenter, kCaption);

  if (!logo_.isNull()) {
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(layout_.logo, logo_);
  }
}

QString Poster::qrText(const QString& webDomain, const QString& bookId) {
  // The id is one query value: an id holding "&" or "#" must not add to the address.
  return webDomain + QStringLiteral("detailspage?id=") + QString::fromLatin1(QUrl::toPercentEncoding(bookId));
}

std::optional<QString> Poster::fileName(const QString& bookId) {
  if (!FileUtils::isSafeSegment(bookId)) return std::nullopt;
  return bookId + QStringLiteral(".png");
}

void Poster::pop(const QString& bookId, const QString& cover, const QString& desc, const QString& title) {
  // A second call while a poster is up does nothing; share() frees the key when it removes the
  // overlay.
  if (OverlayManager::hasOverlay(OverlayKey::share)) return;
  OverlayManager::injectOverlay(new Poster(bookId, cover, desc, title), OverlayKey::share);
}

// The card is given the member bookId_, since the parameter has been moved from by then; bookId_
// and veil_ must stay declared before card_.
Poster::Poster(QString bookId, const QString& cover, const QString& desc, const QString& title, QWidget* parent)
    : QWidget(parent),
      bookId_(std::move(bookId)),
      veil_(new PosterVeil(this)),
      card_(new PosterCard(bookId_, cover, desc, title, veil_)) {
  setObjectName(QStringLiteral("Poster"));
  coverWait_.setSingleShot(true);
  connect(&coverWait_, &QTimer::timeout, this, [this] { share(); });
}

void Poster::resizeEvent(QResizeEvent*) {
  veil_->setGeometry(rect());
  // The veil fills the poster, so its coordinates are the same: in an 800 by 600 window the card
  // lies at (250, 60). A smaller window gives negative positions and cuts the card evenly on both
  // sides.
  card_->move((width() - card_->width()) / 2, (height() - card_->height()) / 2);
}

void Poster::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous shows come from the window system, such as a window being restored; started_ keeps
  // later shows from sharing again.
  if (started_ || event->spontaneous()) return;
  started_ = true;
  // Once the first frame is up: the window's pixel ratio is known and the cover has its time.
  QMetaObject::invokeMethod(
      this,
      [this] {
        pixelRatio_ = devicePixelRatioF();
        // The wait is not cut short or extended by the cover: if it has not arrived by the
        // timeout, the file gets the placeholder box.
        coverWait_.start(platform::Clock::timerMs(kCoverWaitMs));
      },
      Qt::QueuedConnection);
}

QCoro::Task<> Poster::share() {
  // The poster can be destroyed while a co_await is suspended, so `self` is checked after each one
  // before a member is used.
  QPointer<Poster> self(this);
  const qreal pixelRatio = pixelRatio_;
  std::optional<QString> saved = co_await shareOnce(pixelRatio);
  if (!saved && self) {
    std::optional<QString> again = co_await self->shareOnce(pixelRatio);  // once more, at once
    saved = std::move(again);
  }
  // With the poster gone there is no tip, and the overlay key is left alone since it may belong to
  // a newer poster.
  if (!self) co_return;
  if (saved) {
    Tips::tip(QStringLiteral("海报已复制到剪贴板"), QStringLiteral("图片保存在 ") + QDir::toNativeSeparators(*saved));
  } else {
    Tips::tip(QStringLiteral("分享失败"), QStringLiteral("请稍后请重试"));
  }
  OverlayManager::removeOverlay(OverlayKey::share);
}

// Everything up to the co_await runs without a pause on the interface thread. After it only local
// variables are used, so the poster may be gone by then; keep it so when adding steps.
QCoro::Task<std::optional<QString>> Poster::shareOnce(qreal pixelRatio) {
  const std::optional<QString> name = fileName(bookId_);
  if (!name) {
    logger().error(QStringLiteral("poster: the book id %1 cannot name a file").arg(bookId_));
    co_return std::nullopt;
  }
  const std::optional<QByteArray> png = card_->toPng(pixelRatio);
  if (!png) {
    logger().error(QStringLiteral("poster: rendering failed"));
    co_return std::nullopt;
  }
  QString path;
  try {
    path = FileUtils::saveImage(*png, *name);
  } catch (const FileError& error) {
    logger().error(QStringLiteral("poster: %1").arg(error.message()));
    co_return std::nullopt;
  }
  const bool shared = co_await platform::Share::instance().shareImage(path);
  // The file is already written at this point, but the result is still nullopt, so share() renders
  // and saves again for its second try.
  if (!shared) {
    logger().error(QStringLiteral("poster: sharing %1 failed").arg(path));
    co_return std::nullopt;
  }
  co_return path;
}
