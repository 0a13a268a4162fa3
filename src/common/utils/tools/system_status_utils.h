#pragma once
// Showing and hiding the system bars around the readers.

class SystemStatusUtils {
 public:
  static void hide();            // no bar
  static void show();            // the top bar only
  static void showAll();         // top and bottom bars
  static void op(bool visible);  // show() when true, hide() when false
};
