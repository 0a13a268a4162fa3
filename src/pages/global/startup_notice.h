#pragma once
// What the start tells the user before the window exists (another copy of the
// client that does not answer, a profile folder that cannot be written, a start
// that failed): a message box of its own, in the client's language, also
// written to stderr for whoever started the client from a terminal.

#include <QString>

class StartupNotice {
 public:
  static constexpr char kNotAnswering[] = "Orvelle漫画已在运行，但没有响应。请等它恢复响应，或者关闭它之后再打开。";
  static constexpr char kFailedPrefix[] = "启动失败：";
  static constexpr char kConfirm[] = "确定";

  static QString profileUnwritable(const QString& folder);

  enum class Kind { warning, failure };
  // Shows `message` with its one button, "确定", until the user closes it.
  static void tell(const QString& message, Kind kind);
};
