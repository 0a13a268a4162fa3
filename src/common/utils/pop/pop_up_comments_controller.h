#pragma once
// What the readers' bottom pop-up asks of the paragraph comment controller; in a
// header of its own, so that the controller needs no view widget's header.

#include "common/utils/pop/bottom_pop_event.h"

class NewPullRefresherOrdinaryController;
class QWidget;

class PopUpCommentsController {
 public:
  virtual ~PopUpCommentsController() = default;
  // The comments' subject becomes the event's sign; posts take its book and chapter.
  virtual void setBottomPopEvent(const BottomPopEvent& event) = 0;
  // The next post answers nobody.
  virtual void clearReplyTarget() = 0;
  // Opens the comment input over `context` with the default hint and posts what
  // comes back; a signed-out user is sent to sign in instead.
  virtual void popUpKeyboard(QWidget* context) = 0;
  // The paging list of the comments.
  virtual NewPullRefresherOrdinaryController& pullRefresherOrdinaryController() = 0;
  virtual void dispose() = 0;
};
