// The comic modes' views offscreen over an entry list that changes as the
// converter changes it: a chapter appended at the load tag keeps every page
// already built (its widget, so its picture is not asked again, and the place
// the user reads), a chapter that replaces the list builds its pages anew.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include "common/extension/my_photo_view_gallery.h"
#include "common/utils/list/body_entitys.h"
#include "pages/comic/widgets/comic_mode_views.h"
#include "platform/page_controller.h"
#include "platform/page_view.h"
#include "platform/scroll_controller.h"
#include "support/async.h"

#include <map>
#include <memory>

namespace {

// The steps queued, and the widgets let go meanwhile deleted.
void settle() {
  testing_support::runPendingSteps();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

constexpr int kPageHeight = 300;

// An entry whose every build is counted: each build of a picture entry asks for its picture.
class CountedEntry : public ItemBuilder {
 public:
  CountedEntry(QString name, std::map<QString, int>* builds) : name_(std::move(name)), builds_(builds) {}
  QWidget* builder(QWidget* parent, int, double) override {
    ++(*builds_)[name_];
    auto* page = new QWidget(parent);
    page->setObjectName(name_);
    page->setMinimumHeight(kPageHeight);
    page->setMaximumHeight(kPageHeight);
    return page;
  }

 private:
  QString name_;
  std::map<QString, int>* builds_;
};

// A chapter as the converter adds it: its pages, then its load tag.
std::vector<BodyEntitys::Entry> chapter(const QString& id, int pages, std::map<QString, int>* builds) {
  std::vector<BodyEntitys::Entry> entries;
  for (int i = 1; i <= pages; ++i)
    entries.push_back(std::make_shared<CountedEntry>(id + "-" + QString::number(i), builds));
  entries.push_back(std::make_shared<CountedEntry>(id + "-tag", builds));
  return entries;
}

// The converter's append: the tag of the chapter before gives way to the new chapter.
void append(BodyEntitys& body, std::vector<BodyEntitys::Entry> entries) {
  body.removeLast();
  body.addAll(std::move(entries));
}

// The converter's refresh: a chapter in place of all.
void replace(BodyEntitys& body, std::vector<BodyEntitys::Entry> entries) {
  body.clear();
  body.addAll(std::move(entries));
}

// One mode's view: where it is, its built page widgets, and the means to move it.
struct ModeUnderTest {
  virtual ~ModeUnderTest() = default;
  virtual QWidget* widget() const = 0;
  virtual QWidget* pageWidget(int index) const = 0;
  virtual std::vector<int> built() const = 0;
  virtual double place() const = 0;
  virtual void moveTo(double place) = 0;
};

struct VerticalMode : ModeUnderTest {
  VerticalMode(BodyEntitys* body, QWidget* host)
      : controller(new platform::ScrollController(host)),
        view(new ComicVerticalView(body, controller, nullptr, host)) {}
  QWidget* widget() const override { return view; }
  QWidget* pageWidget(int index) const override { return rows()->itemAt(index); }
  std::vector<int> built() const override { return rows()->builtIndexes(); }
  double place() const override { return view->list()->pixels(); }
  void moveTo(double pixels) override { controller->jumpTo(pixels); }
  platform::ListSliver* rows() const {
    return static_cast<platform::ListSliver*>(view->list()->slivers().front().get());
  }
  platform::ScrollController* controller;
  ComicVerticalView* view;
};

struct PagedMode : ModeUnderTest {
  PagedMode(BodyEntitys* body, QWidget* host)
      : controller(new platform::PageController(host, 0, true, 1.0)),
        view(new ComicPagedView(body, controller, nullptr, host)) {}
  QWidget* widget() const override { return view; }
  platform::PageView* pager() const { return view->gallery()->pageView(); }
  QWidget* pageWidget(int index) const override { return pager()->pageWidget(index); }
  std::vector<int> built() const override { return pager()->builtPages(); }
  double place() const override { return pager()->page(); }
  void moveTo(double page) override { pager()->jumpToPage(static_cast<int>(page)); }
  platform::PageController* controller;
  ComicPagedView* view;
};

TEST(ComicModeViews, AnAppendedChapterKeepsThePagesBuiltAndTheirPlaceAndARefreshBuildsAnew) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<ModeUnderTest>(BodyEntitys*, QWidget*)> make;
    double place;  // pixels in the list, a page in the gallery
  };
  const Case cases[] = {
      {"vertical", [](BodyEntitys* b, QWidget* h) { return std::make_unique<VerticalMode>(b, h); }, 400},
      {"paged", [](BodyEntitys* b, QWidget* h) { return std::make_unique<PagedMode>(b, h); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<QString, int> builds;
    BodyEntitys body;
    body.addAll(chapter("a", 5, &builds));
    QWidget host;
    host.resize(375, 812);
    std::unique_ptr<ModeUnderTest> mode = c.make(&body, &host);
    mode->widget()->setGeometry(host.rect());
    host.show();
    settle();
    mode->moveTo(c.place);
    settle();
    ASSERT_DOUBLE_EQ(mode->place(), c.place);

    // The first chapter's pages as built, and the tag at its end, which asked for the next one.
    std::map<int, QPointer<QWidget>> before;
    for (int i : mode->built()) before[i] = mode->pageWidget(i);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(before.count(i) && before[i]) << "page " << i << " not built";
    ASSERT_TRUE(before.count(5)) << "the load tag not built";
    ASSERT_EQ(builds["a-tag"], 1);

    append(body, chapter("b", 5, &builds));
    settle();
    for (int i = 0; i < 5; ++i) {
      EXPECT_TRUE(before[i]) << "page " << i << " was destroyed";
      EXPECT_EQ(mode->pageWidget(i), before[i].data()) << "page " << i << " was built again";
      EXPECT_EQ(builds["a-" + QString::number(i + 1)], 1) << "page " << i << "'s picture asked again";
    }
    EXPECT_FALSE(before[5]) << "the load tag's widget outlived its entry";
    EXPECT_EQ(builds["b-1"], 1) << "the appended chapter's first page";
    EXPECT_DOUBLE_EQ(mode->place(), c.place) << "the reader's place moved";

    replace(body, chapter("c", 5, &builds));
    settle();
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(before[i]) << "page " << i << " of a chapter no longer shown";
    EXPECT_EQ(builds["c-1"], 1);
  }
}

}  // namespace
