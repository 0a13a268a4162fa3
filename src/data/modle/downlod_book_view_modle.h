#pragma once
// One book of the download records page with the total of its chapters that are
// running, stopped by the network or done.

#include "data/modle/local_book.h"

struct DownlodBookViewModle {
  LocalBook book;  // set by the caller
  std::optional<qint64> count;
  std::optional<qint64> size;
  bool selected = false;  // local: ticked in the page's selection mode

  // From one row of the aggregate query ("count" and "size").
  static DownlodBookViewModle fromDatabase(const DbRow& row) {
    DownlodBookViewModle m;
    m.count = row.integer("count");
    m.size = row.integer("size");
    return m;
  }
};
