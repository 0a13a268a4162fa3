#pragma once
// Tells the user, one tip a minute, that a write of the local database failed
// for another reason than a full disk (which has its own tip): a file made
// read-only, a disk error, a lock another program kept.

class DatabaseWriteTip {
 public:
  static constexpr char kTitle[] = "保存失败";
  static constexpr char kMessage[] = "本地数据库写入失败，新的内容没有保存，请检查磁盘和数据文件夹后再试";

  // Once per run; later calls do nothing.
  static void install();
};
