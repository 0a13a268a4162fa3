#pragma once
// The classification page's tabs and filters: one tab per book type, comics with
// two drop-down menus of filter categories whose options come from the server.

#include "data/entities/book_type.h"
#include "data/entities/catalogue_filters.h"

#include <QList>
#include <QString>

struct CategoryModel {
  QString title;
  Dict selected = Dict::all();
  double rowBudget = 0;  // the height granted to the chips: floor(rowBudget / 33) rows
  QList<Dict> options;
};

struct DropDownMenuModel {
  QString title;
  QString defaultTitle;
  bool isOpen = false;
  QList<CategoryModel> categories;
};

struct BookTypeModel {
  QString name;
  BookType bookType;
  bool selected = false;
  QList<DropDownMenuModel> menus;
};

struct KeyWordRules {
  static constexpr double kChipSlotWidth = 78;
  static constexpr double kChipRowHeight = 33;
  static constexpr int kChipWidth = 70;
  static constexpr int kChipHeight = 28;
  // How many of a category's options show as chips in a window `windowWidth` wide.
  static int visibleCount(double windowWidth, double rowBudget, int options);
};
