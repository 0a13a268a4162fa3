#pragma once
// A subject's notices: time above each card, the title with "点击查看 >" where the
// notice leads somewhere, and the content or, for a book notice, the book's box.

#include "data/modle/local_message_body.h"

#include <QSize>
#include <QWidget>

#include <vector>

class CommentService;
class DetailsService;

class MessageInfoWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr QSize kCoverSize{70, 90};

  MessageInfoWidget(DetailsService& detailsService, CommentService& commentService,
                    std::vector<LocalMessageBody> bodies, const QString& title, QWidget* parent = nullptr);

  // Runs the notice's jump: its book's chapter, a comment list or one comment.
  void runAction(const LocalMessageBody& body);

 private:
  DetailsService& detailsService_;
  CommentService& commentService_;
  std::vector<LocalMessageBody> bodies_;
};
