#include "pages/comment/comment_plugins.h"

#include "common/routers/app_pages.h"
#include "common/services/comment_service.h"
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
    auto* controller = new CommentController(&InputDialog::show);
    controller->analysisArguments(route.arguments());
    return new CommentWidget(controller, &CommentService::to());
  });
  AppPages::setPageBuilder(AppRoutes::commentInfo, [](const platform::Route& route) -> QWidget* {
    auto* controller = new InfoCommentController(&InputDialog::show);
    controller->analysisArguments(route.arguments());
    return new CommentInfoWidget(controller, &CommentService::to());
  });
}

void CommentPlugins::addPopUpComments(PageHost::Sheets& sheets) {
  sheets.commentsController = [](ReadController* reader) -> std::unique_ptr<PopUpCommentsController> {
    return std::make_unique<SectionCommentsController>(reader, &InputDialog::show);
  };
  sheets.comments = [](PopUpCommentsController& comments, SlidingSheetController* sheet,
                       platform::ScrollController* scroll, QWidget* parent) -> QWidget* {
    auto* controller = dynamic_cast<SectionCommentsController*>(&comments);
    if (!controller) return nullptr;
    return new CommentsSectionWidget(&CommentService::to(), controller, sheet, scroll, parent);
  };
}
