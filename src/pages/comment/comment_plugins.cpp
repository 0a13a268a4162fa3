/*
 * Connects the comment screens to the rest of the program through callbacks. install registers a
 * page builder for each of the two routes, and addPopUpComments fills two entries of a host's
 * sheets. The lambdas capture nothing and fetch the services when they run, so registering them
 * does not touch the services.
 */
#include "pages/comment/comment_plugins.h"

#include "common/routers/app_pages.h"
#include "common/services/comment_service.h"
#include "common/services/user_service.h"
#include "common/utils/input/input_dialog.h"
#include "common/utils/pop/bottom_pop_up_widget.h"
#include "pages/comment/comment_info_widget.h"
#include "pages/comment/comment_widget.h"
#include "pages/comment/controller/comment_controller.h"
#include "pages/comment/controller/info_comment_controller.h"
#include "pages/comment/controller/section_comments_controller.h"
#include "pages/comment/section/comments_section_widget.h"
#include "platform/scroll_controller.h"

void CommentPlugins::install() {
  AppPages::setPageBuilder(AppRoutes::comment, [](const platform::Route& route) -> QWidget* {
    CommentService& comments = CommentService::to();
    auto* controller = new CommentController(comments, UserService::to(), &InputDialog::show);
    // The arguments are read before the page is made, because CommentWidget takes the title from
    // the controller in its constructor.
    controller->analysisArguments(route.arguments());
    return new CommentWidget(controller, &comments);
  });
  AppPages::setPageBuilder(AppRoutes::commentInfo, [](const platform::Route& route) -> QWidget* {
    CommentService& comments = CommentService::to();
    auto* controller = new InfoCommentController(comments, UserService::to(), &InputDialog::show);
    controller->analysisArguments(route.arguments());
    // The page makes itself the controller's parent, which settles who deletes the bare pointer.
    return new CommentInfoWidget(controller, &comments);
  });
}

// The controller belongs to whoever holds the returned unique_ptr; the sheet gets it by reference
// and does not own it.
void CommentPlugins::addPopUpComments(PageHost::Sheets& sheets) {
  sheets.commentsController = [](ReadController* reader) -> std::unique_ptr<PopUpCommentsController> {
    return std::make_unique<SectionCommentsController>(CommentService::to(), UserService::to(), reader,
                                                       &InputDialog::show);
  };
  sheets.comments = [](PopUpCommentsController& comments, SlidingSheetController* sheet,
                       platform::ScrollController* scroll, QWidget* parent) -> QWidget* {
    auto* controller = dynamic_cast<SectionCommentsController*>(&comments);
    // A controller of another kind gives no sheet, so callers must expect null.
    if (!controller) return nullptr;
    return new CommentsSectionWidget(&CommentService::to(), controller, sheet, scroll, parent);
  };
}
