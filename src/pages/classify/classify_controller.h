#pragma once
// The "/classify" route's state: the current tab, the comics filters (kept across
// tab switches), the options from "portal/allLabel" and the paged grid of cards.

#include "common/extension/new_pull_refresher_ordinary_controller.h"
#include "data/entities/catalogue_filters.h"
#include "data/entities/catalogue_queries.h"
#include "data/entities/class_page.h"
#include "pages/classify/classify_models.h"
#include "platform/observable.h"

#include <QObject>
#include <QVariantMap>

#include <QCoro/QCoroTask>

class ClassifyController : public QObject {
  Q_OBJECT

 public:
  static constexpr int kPageSize = 10;
  // Positions in the comics tab's menus.
  static constexpr int kStyleMenu = 0, kFilterMenu = 1;
  static constexpr int kStyle = 0, kGender = 0, kArea = 1, kStatus = 2;

  explicit ClassifyController(QVariantMap arguments, QObject* parent = nullptr);
  ~ClassifyController() override;

  void onInit();
  // Opening: comics current, the preset style, the labels asked for, page 1 at once.
  QCoro::Task<> loadData();
  // Titles again, the list reset, page 1 loaded and awaited.
  QCoro::Task<> rest();
  void generateTitle();
  QCoro::Task<> getLable();
  void supplementary(const AllLableResponse& labels);
  static void firsetAll(QList<Dict>& list);
  BookTypeModel& findSelectBookTypeModel();
  QCoro::Task<std::optional<QList<ClassPage>>> getGrid(int pageNum);
  // The request of page `pageNum` for the current tab and filters.
  ClassPageRequest pageRequest(int pageNum);

  // A tab tap: closes every menu, makes the tab current and reloads.
  QCoro::Task<> selectTab(int index);
  // A chip tap in the current tab's menu.
  QCoro::Task<> choose(int menu, int category, const Dict& option);
  void setMenuOpen(int menu, bool open);
  void closeMenus();

  const QVariantMap& arguments() const { return arguments_; }
  platform::ObservableBool& menuReady() { return menuReady_; }
  QList<BookTypeModel>& bookTypeModels() { return bookTypeModels_; }
  NewPullListController<ClassPage>* pullRefresherOrdinaryController() const { return pager_; }

 signals:
  // Tabs, titles, open menus or options changed.
  void modelsChanged();

 private:
  CategoryModel& comics(int menu, int category);

  QVariantMap arguments_;
  platform::ObservableBool menuReady_{false};
  QList<BookTypeModel> bookTypeModels_;
  NewPullListController<ClassPage>* pager_ = nullptr;
};
