#pragma once
// Entries that every reader's entry list may hold: a chapter title, and the
// chapter-end comments tile.

#include "common/utils/list/item_builder.h"
#include "common/utils/list/painted_item.h"
#include "common/utils/section/section_md5.h"

#include <QAbstractButton>
#include <QMarginsF>
#include <QPointer>
#include <QString>

class PageHost;

class TitleBuilder final : public ItemBuilder, public PaintedItem {
 public:
  static constexpr int kFontSize = 15;

  TitleBuilder(QString title, double height) : title(std::move(title)), height(height) {}

  QString title;
  double height;

  QWidget* builder(QWidget* parent, int index, double screenWidth) override;
  void paintItem(QPainter& painter, const QRectF& box) const override;
};

// The card "章节评论 N >>" that opens the chapter's comments; an empty box for a local book.
class CommentsTile : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr double kWidth = 150;

  // A tap opens the chapter's comments through `host`.
  CommentsTile(QString bookId, QString chapterId, SectionSignPtr sign, double height, PageHost* host,
               QWidget* parent = nullptr);
  bool isLocal() const { return local_; }
  QString label() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void open();

  QString bookId_;
  QString chapterId_;
  SectionSignPtr sign_;
  QPointer<PageHost> host_;
  double height_;
  bool local_;
};

class Comments final : public ItemBuilder {
 public:
  Comments(double height, QString bookId, QString chapterId, SectionSignPtr sign, PageHost* host, QMarginsF margin = {})
      : height(height),
        bookId(std::move(bookId)),
        chapterId(std::move(chapterId)),
        sign(std::move(sign)),
        host(host),
        margin(margin) {}

  double height;
  QString bookId;
  QString chapterId;
  SectionSignPtr sign;
  PageHost* host;
  QMarginsF margin;

  QWidget* builder(QWidget* parent, int index, double screenWidth) override;
};
