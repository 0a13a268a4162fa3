#pragma once
// Tells the user, one tip a minute, that a write of the client's files (the
// preferences, the database, an import or a download) found the disk full.

class DiskFullTip {
 public:
  static constexpr char kTitle[] = "存储空间不足";
  static constexpr char kMessage[] = "磁盘已满，新的内容无法保存，请清理磁盘空间后再试";

  // Once per run; later calls do nothing.
  static void install();
};
