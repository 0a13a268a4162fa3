/*
 * Keeps a row of chips in step with a list of styles. Chips and styles are tied by index alone:
 * update() stores the styles, trims or adds chips at the end and rewrites the texts, and a tapped
 * chip looks its style up by its index.
 */
#include "pages/details/widget/style_tags_block.h"

#include "common/widgets/tap_label.h"
#include "common/widgets/wrap_layout.h"
#include "pages/details/details_style.h"
#include "pages/details/widget/details_pieces.h"

StyleTagsBlock::StyleTagsBlock(std::function<void(const StyleType&)> open, QWidget* parent)
    : QWidget(parent),
      open_(std::move(open)),
      chips_(new WrapLayout(details_style::kStyleTagSpacing, details_style::kStyleTagSpacing, this)) {
  chips_->setContentsMargins(0, 0, 0, 0);
}

void StyleTagsBlock::update(const QList<StyleType>& styles) {
  styles_ = styles.mid(0, details_style::kMaxStyleTags);
  setVisible(!styles_.isEmpty());
  // Chips leave from the end only, so the index captured by each remaining chip still fits.
  while (shown_.size() > styles_.size()) {
    TapLabel* chip = shown_.takeLast();
    chips_->removeWidget(chip);
    details_pieces::discard(chip);
  }
  for (int i = 0; i < styles_.size(); ++i) {
    // With two chips and four styles, places 2 and 3 each add one.
    if (i == shown_.size()) shown_ << makeChip(i);
    shown_[i]->setText(styles_[i].styleName.value_or(QString()));
  }
}

TapLabel* StyleTagsBlock::makeChip(int index) {
  // The chip opens the style it shows at the time of the tap.
  auto* chip = new TapLabel(
      QString(),
      [this, index] {
        if (index >= styles_.size()) return;
        // A copy, because open_ could lead to an update() that replaces styles_ while the style is
        // still in use.
        const StyleType style = styles_[index];
        open_(style);
      },
      this);
  chip->setObjectName(QStringLiteral("StyleTag"));
  chip->setFixedHeight(details_style::kStyleTagHeight);
  chip->setStyleSheet(QString::fromLatin1(details_style::kStyleTagSheet));
  chips_->addWidget(chip);
  return chip;
}
