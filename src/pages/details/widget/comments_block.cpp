/*
 * Turns a comments response into a column of widgets: a tappable heading, the rows, the lines
 * between them and a link to the rest. The constructor makes the heading and the link and lays
 * them out without rows. Each update() then matches the new list against rows_, carries over the
 * rows that still fit, makes or discards the others, brings the dividers to the right number and
 * ends with arrange(), which refills the column from the members.
 */
#include "pages/details/widget/comments_block.h"

#include "common/utils/tools/counts.h"
#include "common/values/i18n/translation.h"
#include "common/widgets/material_icon.h"
#include "common/widgets/tap_label.h"
#include "pages/comment/widget/replise_message_widget.h"
#include "pages/details/details_style.h"
#include "pages/details/widget/details_pieces.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The comment without what a mark changes.
QvCommentVO unmarked(QvCommentVO comment) {
  // Works on its own copy, so the caller's comment keeps its marks. A field that setMarks() shows
  // has to be cleared here too, or a change in it would cost the row its widget.
  comment.clickLike.reset();
  comment.boredom.reset();
  comment.liked = false;
  comment.bored = false;
  return comment;
}

}  // namespace

CommentsBlock::CommentsBlock(Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), column_(new QVBoxLayout(this)) {
  using namespace details_style;
  column_->setContentsMargins(kBlockMargin, kBlockMargin, kBlockMargin, kBlockMargin);
  // The heading and the link have to exist before arrange() below, which puts both into the
  // column.
  heading_ = buildHeading();
  more_ = new TapLabel(Translation::tr(QStringLiteral("loadMore")), actions_.open, this);
  more_->setObjectName(QStringLiteral("CommentMore"));
  more_->setStyleSheet(QStringLiteral("color: %1;").arg(kLink.name()));
  more_->hide();
  arrange();
}

QWidget* CommentsBlock::buildHeading() {
  using namespace details_style;
  auto* heading = new TapLabel(QString(), actions_.open, this);
  heading->setObjectName(QStringLiteral("CommentHeading"));
  auto* row = new QHBoxLayout(heading);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(details_pieces::plainLabel(Translation::tr(QStringLiteral("comment")), kHeadingFont, true, heading));
  total_ = details_pieces::plainLabel(QString(), kTextFont, false, heading, QStringLiteral("CommentTotal"));
  row->addWidget(total_);
  row->addStretch(1);
  auto* icon = new QLabel(QStringLiteral("comment"), heading);
  icon->setFont(MaterialIcon::font(kCommentIconSize));
  row->addWidget(icon);
  return heading;
}

void CommentsBlock::update(const CommentsResponse& comments) {
  const qint64 total = comments.total.value_or(0);
  total_->setText(Translation::tr(QStringLiteral("inTotal")).replace(QStringLiteral("{}"), Counts::text(total)));
  std::vector<Row> rows;
  for (const QvCommentVO& comment : comments.list) {
    // A row already taken has a null widget and no longer matches, so a comment listed twice gets
    // two rows, not one widget placed twice.
    auto kept = std::find_if(rows_.begin(), rows_.end(), [&](const Row& row) { return shows(row, comment); });
    if (kept == rows_.end()) {
      rows.push_back(makeRow(comment));
      continue;
    }
    // Compared before the stored comment is overwritten in the next line; afterwards the two would
    // be equal and new marks would not reach the widget.
    if (!(kept->comment == comment)) kept->widget->setMarks(comment);
    kept->comment = comment;
    // The copy takes the widget pointer along, so it has to come before the pointer is cleared.
    rows.push_back(*kept);
    kept->widget = nullptr;  // taken: neither dropped nor found again
  }
  for (const Row& row : rows_)
    if (row.widget) details_pieces::discard(row.widget);
  rows_ = std::move(rows);
  // The size is unsigned: without the test for empty, 0 - 1 would wrap to a huge number and the
  // loop below would go on making dividers.
  const std::size_t dividers = rows_.empty() ? 0 : rows_.size() - 1;
  while (dividers_.size() < dividers) dividers_.push_back(details_pieces::divider(this));
  while (dividers_.size() > dividers) {
    details_pieces::discard(dividers_.back());
    dividers_.pop_back();
  }
  // Goes by the response's total, not by the length of its list; a missing total counts as 0 and
  // hides the link.
  more_->setVisible(total > details_style::kCommentPreview);
  arrange();
}

CommentsBlock::Row CommentsBlock::makeRow(const QvCommentVO& comment) {
  // The handlers capture this id and not the comment, which update() may replace while the widget
  // lives on.
  const qint64 id = comment.commentId.value_or(0);
  const bool mine = actions_.isMine(comment);
  // No reply button here; a tap on the text opens the comments.
  auto* widget = new RepliseMessageWidget(
      comment, nullptr, [this, id] { actions_.evaluate(id, CommentMark::like); },
      [this, id] { actions_.evaluate(id, CommentMark::boredom); }, actions_.open,
      [this, id] {
        // Looked up at the press, so remove gets the comment with its latest counts and marks;
        // nothing happens once its row has gone.
        if (const QvCommentVO* shown = shownComment(id)) actions_.remove(*shown);
      },
      mine, false, this);
  const int padding = details_style::kCommentRowPadding;
  widget->setMargins(QMargins(0, padding, 0, padding));  // in line with the heading
  // As tall as its text needs at the width it is given, however long the comment.
  QSizePolicy policy = widget->sizePolicy();
  policy.setHeightForWidth(true);
  widget->setSizePolicy(policy);
  return Row{.comment = comment, .mine = mine, .widget = widget};
}

bool CommentsBlock::shows(const Row& row, const QvCommentVO& comment) const {
  // The choice between delete and report is fixed when the widget is made, so a changed isMine()
  // answer calls for a new row.
  return row.widget && row.mine == actions_.isMine(comment) && unmarked(row.comment) == unmarked(comment);
}

const QvCommentVO* CommentsBlock::shownComment(qint64 commentId) const {
  for (const Row& row : rows_)
    if (row.comment.commentId.value_or(0) == commentId) return &row.comment;
  return nullptr;
}

void CommentsBlock::arrange() {
  // The widgets stay; only their order in the column is set again.
  while (QLayoutItem* item = column_->takeAt(0)) delete item;
  column_->addWidget(heading_);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    // Three rows take dividers 0 and 1, before rows 1 and 2. This relies on update() having set
    // the number of dividers first.
    if (i > 0) column_->addWidget(dividers_[i - 1]);
    column_->addWidget(rows_[i].widget);
  }
  column_->addWidget(more_);
}
