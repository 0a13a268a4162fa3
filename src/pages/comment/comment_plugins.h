#pragma once
// Plugs the comment screens in at start-up: "/comment", "/comment_info", and the
// readers' paragraph comment controller and sheet.

class CommentPlugins {
 public:
  static void install();
};
