/*
 * Holds the tabs, filters and options of the classification page and turns them into paged
 * requests. A change of tab or filter first updates the models and then goes through rest(), which
 * rewrites the titles, resets the pager and loads again. The pager is given getGrid as its source,
 * and getGrid builds its request from the models as they stand at that moment. The modelsChanged
 * signal tells the views to read the models again. The pager must exist before rest() runs, which
 * loadData sees to by calling onInit.
 */
#include "pages/classify/classify_controller.h"

#include "data/entities/book_type.h"
#include "data/repositories/classify_repository.h"

#include <QPointer>

#include <cmath>

// Whole slots per row times whole rows, capped by the options there are. A window 400 wide with a
// budget of 105 gives 5 per row and 3 rows, so 15 of 20 options show. Negative sizes count as 0.
int KeyWordRules::visibleCount(double windowWidth, double rowBudget, int options) {
  const int perRow = int(std::floor(windowWidth / kChipSlotWidth));
  const int rows = int(std::floor(rowBudget / kChipRowHeight));
  return std::min(options, std::max(0, perRow) * std::max(0, rows));
}

namespace {

// The order matters: comics() reads tab 0, and the menus and categories must stand at the
// positions named by kStyleMenu, kFilterMenu, kGender, kArea and kStatus.
QList<BookTypeModel> tabs() {
  const auto category = [](const char* title, double budget) {
    return CategoryModel{QString::fromUtf8(title), Dict::all(), budget, {}};
  };
  const auto menu = [](const char* title, QList<CategoryModel> categories) {
    const QString text = QString::fromUtf8(title);
    return DropDownMenuModel{text, text, false, std::move(categories)};
  };
  return {
      BookTypeModel{QStringLiteral("漫画"),
                    BookType::comic,
                    false,
                    {menu("题材", {category("题材", 105)}),
                     menu("性别·地区·状态", {category("性别", 40), category("地区", 70), category("状态", 40)})}},
      BookTypeModel{QStringLiteral("小说"), BookType::novel, false, {}},
      BookTypeModel{QStringLiteral("有声"), BookType::audio, false, {}},
  };
}

QString keyOf(const Dict& dict) { return dict.key.value_or(QString()); }

}  // namespace

ClassifyController::ClassifyController(QVariantMap arguments, QObject* parent)
    : QObject(parent), arguments_(std::move(arguments)), bookTypeModels_(tabs()) {}

ClassifyController::~ClassifyController() {
  if (pager_) pager_->dispose();
}

void ClassifyController::onInit() {
  // The page calls this before loadData does; the second call must keep the pager that the grid
  // already points to.
  if (pager_) return;
  pager_ = new NewPullListController<ClassPage>([this](int pageNum) { return getGrid(pageNum); }, this);
}

// Reads tab 0 whichever tab is selected. Both positions must exist in it.
CategoryModel& ClassifyController::comics(int menu, int category) {
  return bookTypeModels_[0].menus[menu].categories[category];
}

QCoro::Task<> ClassifyController::loadData() {
  onInit();
  for (BookTypeModel& tab : bookTypeModels_) tab.selected = tab.bookType == BookType::comic;
  const QString styleNo = arguments_.value(QStringLiteral("styleNo")).toString();
  const QString styleName = arguments_.value(QStringLiteral("styleName")).toString();
  comics(kStyleMenu, kStyle).selected = styleNo.isEmpty() ? Dict::all() : Dict{styleNo, styleName};
  // Not awaited: the first page already carries a preset style.
  QCoro::connect(getLable(), this, [] {});
  co_await rest();
}

QCoro::Task<> ClassifyController::getLable() {
  // The controller can be destroyed while the request is out, so this pointer is tested before a
  // member is touched again.
  QPointer<ClassifyController> self(this);
  std::optional<AllLableResponse> labels;
  try {
    AllLableRequest request{.pageSize = 30, .pageNum = 1};
    labels = co_await ClassifyRepository::allLabel(std::move(request));
  } catch (...) {
    // No options: the panels show their category titles alone.
  }
  if (!self || !labels) co_return;
  supplementary(*labels);
  generateTitle();
}

void ClassifyController::supplementary(const AllLableResponse& labels) {
  const std::pair<CategoryModel*, const QList<Dict>*> fills[] = {
      {&comics(kStyleMenu, kStyle), &labels.styles},
      {&comics(kFilterMenu, kGender), &labels.gender},
      {&comics(kFilterMenu, kArea), &labels.areas},
      {&comics(kFilterMenu, kStatus), &labels.finish},
  };
  // The options are replaced, not added to, so a repeated answer leaves no duplicates. The current
  // selection stays as it is.
  for (const auto& [category, list] : fills) {
    category->options = *list;
    firsetAll(category->options);
  }
  emit modelsChanged();
}

// Puts the "all" option in front. An empty list stays empty, so its category shows no chips, and a
// list that already starts with that key is left alone.
void ClassifyController::firsetAll(QList<Dict>& list) {
  if (list.isEmpty()) return;
  if (list.front().key == Dict::all().key) return;
  list.prepend(Dict::all());
}

// A category shows its own name while on "all", else the chosen option's text. With no filter set
// the join gives 性别·地区·状态 again, equal to the default title the menu header compares with.
void ClassifyController::generateTitle() {
  const auto shown = [](const CategoryModel& c) {
    return c.selected.equalsByKey(Dict::all()) ? c.title : c.selected.value.value_or(QString());
  };
  DropDownMenuModel& style = bookTypeModels_[0].menus[kStyleMenu];
  style.title = shown(style.categories[kStyle]);
  DropDownMenuModel& filters = bookTypeModels_[0].menus[kFilterMenu];
  QStringList parts;
  for (const CategoryModel& c : std::as_const(filters.categories)) parts << shown(c);
  filters.title = parts.join(QStringLiteral("·"));
  // Set to false first, so that the value changes even if it was true already. It must be true
  // before modelsChanged goes out, because the menu bar makes no headers while it is false.
  menuReady_.set(false);
  menuReady_.set(true);
  emit modelsChanged();
}

// Falls back to the first tab while none is marked selected, as before loadData or midway through
// selectTab.
BookTypeModel& ClassifyController::findSelectBookTypeModel() {
  for (BookTypeModel& tab : bookTypeModels_) {
    if (tab.selected) return tab;
  }
  return bookTypeModels_.front();
}

QCoro::Task<> ClassifyController::rest() {
  generateTitle();
  pager_->reset();
  co_await pager_->onLoadRefresh();
}

ClassPageRequest ClassifyController::pageRequest(int pageNum) {
  ClassPageRequest request{.pageSize = kPageSize, .pageNum = pageNum};
  const BookTypeModel& tab = findSelectBookTypeModel();
  request.bookType = wireValue(tab.bookType);
  // Other tabs leave the filter fields at their defaults, although the comics choices stay in the
  // models.
  if (tab.bookType == BookType::comic) {
    request.styleNo = keyOf(comics(kStyleMenu, kStyle).selected);
    request.gender = keyOf(comics(kFilterMenu, kGender).selected);
    request.areaType = keyOf(comics(kFilterMenu, kArea).selected);
    request.isFinish = keyOf(comics(kFilterMenu, kStatus).selected);
  }
  return request;
}

QCoro::Task<std::optional<QList<ClassPage>>> ClassifyController::getGrid(int pageNum) {
  // Built before the wait, so a filter changed while the answer is out does not alter this
  // request.
  ClassPageRequest request = pageRequest(pageNum);
  const ClassPageResponse page = co_await ClassifyRepository::classPage(std::move(request));
  QList<ClassPage> cards = page.list;
  co_return cards;
}

void ClassifyController::closeMenus() {
  for (BookTypeModel& tab : bookTypeModels_) {
    for (DropDownMenuModel& menu : tab.menus) menu.isOpen = false;
  }
  emit modelsChanged();
}

void ClassifyController::setMenuOpen(int menu, bool open) {
  QList<DropDownMenuModel>& menus = findSelectBookTypeModel().menus;
  if (menu < 0 || menu >= menus.size()) return;
  // Opening one menu closes its neighbours, so at most one in the tab is open; with open false
  // they all close.
  for (int i = 0; i < menus.size(); ++i) menus[i].isOpen = open && i == menu;
  emit modelsChanged();
}

// An index out of range is ignored. The current tab is not treated apart: choosing it again
// reloads.
QCoro::Task<> ClassifyController::selectTab(int index) {
  if (index < 0 || index >= bookTypeModels_.size()) co_return;
  for (BookTypeModel& tab : bookTypeModels_) tab.selected = false;
  closeMenus();
  bookTypeModels_[index].selected = true;
  co_await rest();
}

QCoro::Task<> ClassifyController::choose(int menu, int category, const Dict& option) {
  QList<DropDownMenuModel>& menus = findSelectBookTypeModel().menus;
  if (menu < 0 || menu >= menus.size() || category < 0 || category >= menus[menu].categories.size()) co_return;
  // The option is a reference, copied here before the coroutine first suspends, so the caller's
  // object need not outlive the call.
  menus[menu].categories[category].selected = option;
  co_await rest();
}
