// The home search bar: what it shows and where its two parts lead.

#include "common/widgets/my_search_bar.h"

#include <gtest/gtest.h>

#include "common/routers/app_pages.h"
#include "common/services/storage_service.h"
#include "common/values/i18n/translation.h"
#include "data/entities/language.h"
#include "platform/navigator.h"
#include "platform/route.h"
#include "support/async.h"
#include "support/rendering.h"
#include "support/warning_catcher.h"

#include <QTest>
#include <QToolButton>

namespace {

using testing_support::await;

// The view alone over dark grey, without the window's background.
QImage renderSearchBar(QWidget* view) {
  // A pixel that is still Qt::darkGray afterwards is one the view left unpainted; the tests use
  // this to find the clear corners of the field.
  return testing_support::renderView(view, 2, Qt::darkGray, QWidget::DrawChildren);
}

// Both lists grow together, so the entries at the same index belong to the same push.
class PushedRoutes : public platform::RouteObserver {
 public:
  void didPush(const platform::Route& route, const platform::Route*) override {
    names << route.name();
    arguments << route.arguments();
  }
  QStringList names;
  QList<QVariantMap> arguments;
};

// The bar on a page of the root navigator, in a window of the design size.
class SearchBarTest : public ::testing::Test {
 protected:
  // The storage and the translation are awaited before the bar is built, as the bar takes its hint
  // from the translation. The observer also hears the push of the home page, so its lists are
  // emptied before a test begins.
  void SetUp() override {
    await(StorageService::init());
    await(Translation::getInstance());
    window.resize(375, 812);
    navigator = new platform::Navigator(&window);
    navigator->setGeometry(window.rect());
    navigator->setRoutes(AppPages::routes());
    navigator->addObserver(&pushed);
    platform::Navigator::setRoot(navigator);
    navigator->push({"/home",
                     [this](const platform::Route&) -> QWidget* {
                       auto* page = new QWidget;
                       bar = new MySearchBar(page);
                       bar->setGeometry(0, 100, 375, bar->sizeHint().height());
                       return page;
                     },
                     nullptr});
    pushed.names.clear();
    pushed.arguments.clear();
    window.show();
    QCoreApplication::processEvents();
  }
  // The opener is set on the class and would outlive the test together with the references to
  // locals it captured. The observer has to be removed because pushed, declared after window, is
  // destroyed before the window.
  void TearDown() override {
    MySearchBar::setSearchOpener(nullptr);
    navigator->removeObserver(&pushed);
    platform::Navigator::setRoot(nullptr);
  }

  static void tap(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center()); }

  QWidget window;
  platform::Navigator* navigator = nullptr;
  PushedRoutes pushed;
  MySearchBar* bar = nullptr;
};

TEST_F(SearchBarTest, ShowsTheHintInARoundedFieldBesideTheGridIconWithoutWarnings) {
  testing_support::WarningCatcher warnings;
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->field()->height(), MySearchBar::kFieldHeight);
  EXPECT_EQ(bar->field()->accessibleName(), QStringLiteral("搜索"));
  EXPECT_TRUE(bar->classifyButton()->isVisible());
  // right() is the last column inside the field, so a strict comparison means that the two do not
  // overlap.
  EXPECT_LT(bar->field()->geometry().right(), bar->classifyButton()->geometry().left());

  const QImage field = renderSearchBar(bar->field());
  // The corners stay clear of the translucent pill: it is rounded.
  EXPECT_EQ(field.pixelColor(0, 0), QColor(Qt::darkGray));
  EXPECT_NE(field.pixelColor(field.width() / 2, field.height() / 2), QColor(Qt::darkGray));
  EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.text().toStdString();
}

TEST_F(SearchBarTest, TheHintFollowsALanguageSwitch) {
  const QImage chinese = renderSearchBar(bar->field());
  LanguageResponse english;
  english.code = QStringLiteral("en_US");
  english.info.insert(QStringLiteral("search"), QStringLiteral("Search books and audio"));
  // The words are loaded before the locale changes, so they are there when the bar reacts. The
  // code en_US matches the language and country set next.
  Translation::instance()->updateInfo({english});
  Translation::instance()->setLocale(AppLocale{QStringLiteral("en"), QStringLiteral("US")});
  EXPECT_EQ(bar->field()->accessibleName(), QStringLiteral("Search books and audio"));
  EXPECT_NE(renderSearchBar(bar->field()), chinese) << "the hint is drawn again";
}

TEST_F(SearchBarTest, TheFieldOpensTheSearchPageOnlyForATapThatEndsOnIt) {
  QList<QWidget*> opened;
  tap(bar->field());  // nothing registered yet: nothing happens
  MySearchBar::setSearchOpener([&](QWidget* context) { opened << context; });
  tap(bar->field());
  EXPECT_EQ(opened, QList<QWidget*>{bar});

  QTest::mousePress(bar->field(), Qt::LeftButton, Qt::NoModifier, bar->field()->rect().center());
  // The release is delivered to the field although its position is 60 below the centre, so the
  // field has to check for itself where the press ended.
  QTest::mouseRelease(bar->field(), Qt::LeftButton, Qt::NoModifier, bar->field()->rect().center() + QPoint(0, 60));
  EXPECT_EQ(opened.size(), 1) << "a press dragged off the field is no tap";
  tap(bar->field());
  EXPECT_EQ(opened.size(), 2) << "and leaves the next tap working";
  // The field leads only to the registered opener and pushes no route of its own.
  EXPECT_TRUE(pushed.names.isEmpty());
}

TEST_F(SearchBarTest, TheGridIconOpensTheClassificationWithNoArguments) {
  tap(bar->classifyButton());
  // Comparing the whole list also proves that the tap pushed exactly one route.
  EXPECT_EQ(pushed.names, QStringList{QString(AppRoutes::classify)});
  // Stops the test here if nothing was recorded, because front() must not be called on an empty
  // list.
  ASSERT_EQ(pushed.arguments.size(), 1);
  EXPECT_TRUE(pushed.arguments.front().isEmpty());
}

}  // namespace
