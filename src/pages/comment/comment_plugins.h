#pragma once
// Plugs the comment screens in at start-up: "/comment" and "/comment_info"; and
// makes the readers' paragraph comment controller and sheet for the pages' hosts.

#include "common/utils/pop/page_host.h"

class CommentPlugins {
 public:
  static void install();
  // The comment parts of a page host's sheets.
  static void addPopUpComments(PageHost::Sheets& sheets);
};
