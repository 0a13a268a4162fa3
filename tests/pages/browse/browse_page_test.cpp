/*
 * Drives the web route through a real navigator and checks the notice page that stands in for an
 * embedded web view. Both tests install the plugins first, push the route with an argument map,
 * cast the current page and inspect its fallback view, then pop and reset the services. One runs a
 * table of arguments against a fake URL opener that records what gets opened; the other checks
 * layout and a painted pixel.
 */
#include "pages/browse/browse_page.h"
#include "pages/browse/browse_controller.h"

#include "common/routers/app_pages.h"
#include "common/values/app_theme.h"
#include "common/widgets/back_app_bar.h"
#include "common/widgets/web_view_fallback_view.h"
#include "pages/global/page_plugins.h"
#include "platform/navigator.h"
#include "platform/services.h"
#include "support/fake_url_opener.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>
#include <QPushButton>

namespace {

using testing_support::ScopedFakeUrlOpener;

// An empty address expects no button at all, while a file address expects a button whose press
// opens nothing, so button and opened are checked separately.
struct Case {
  const char* name;
  QVariantMap arguments;
  QString title;
  bool button;
  QList<QUrl> opened;  // after pressing the button
};

TEST(BrowsePage, ShowsTheNoticeAndOpensOnlyWebAddressesOnPress) {
  PagePlugins::install();
  ScopedFakeUrlOpener opener;
  const Case cases[] = {
      {"agreement link: address alone",
       {{"url", "https://example.org/user.html"}},
       "",
       true,
       {QUrl("https://example.org/user.html")}},
      {"titled",
       {{"url", "http://example.org/a"}, {"title", "隐私政策"}},
       "隐私政策",
       true,
       {QUrl("http://example.org/a")}},
      {"no address", {{"url", ""}}, "", false, {}},
      {"not a web address", {{"url", "file:///etc/passwd"}}, "", true, {}},
  };
  for (const Case& c : cases) {
    QWidget window;
    window.resize(375, 812);
    auto* navigator = new platform::Navigator(&window);
    navigator->resize(window.size());
    navigator->setRoutes(AppPages::routes());
    navigator->pushNamed(QString(AppRoutes::web), c.arguments);
    auto* page = qobject_cast<BrowsePage*>(navigator->current()->page());
    ASSERT_NE(page, nullptr) << c.name;
    EXPECT_EQ(page->appBar()->titleLabel()->text(), c.title) << c.name;
    // The title comes from the route arguments, so plain text keeps any markup in it from being
    // rendered.
    EXPECT_EQ(page->appBar()->titleLabel()->textFormat(), Qt::PlainText);
    const auto labels = page->fallback()->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* l) {
      return l->text() == QStringLiteral("当前平台暂不支持内嵌网页");
    })) << c.name;
    // This has to be an ASSERT, because the press below dereferences the button whenever the case
    // expects one.
    ASSERT_EQ(page->fallback()->openButton() != nullptr, c.button) << c.name;
    // Nothing opens by itself.
    EXPECT_TRUE(opener->opened.isEmpty()) << c.name;
    if (c.button) page->fallback()->openButton()->click();
    EXPECT_EQ(opener->opened, c.opened) << c.name;
    // The opener outlives the loop body, so its record must be emptied or the next case would see
    // this address too.
    opener->opened.clear();
    navigator->pop();
    platform::Services::reset();
  }
}

// The message keeps one line across the phone's width, and the button is filled.
TEST(BrowsePage, TheMessageTakesOneLineAndTheButtonIsFilled) {
  PagePlugins::install();
  QWidget window;
  window.resize(375, 812);
  auto* navigator = new platform::Navigator(&window);
  navigator->resize(window.size());
  navigator->setRoutes(AppPages::routes());
  navigator->pushNamed(QString(AppRoutes::web), {{"url", "https://example.org/user.html"}});
  window.show();
  auto* page = qobject_cast<BrowsePage*>(navigator->current()->page());
  ASSERT_NE(page, nullptr);
  // Forces the pending layout now, since no event loop runs here and the label's height is read
  // next.
  page->fallback()->layout()->activate();
  auto* message = page->fallback()->findChild<QLabel*>(QStringLiteral("FallbackMessage"));
  ASSERT_NE(message, nullptr);
  // One and a half line heights separates one line from two: with a spacing of 20 the limit is 30,
  // and two lines would need about 40.
  EXPECT_LE(message->height(), message->fontMetrics().lineSpacing() * 3 / 2) << "the message wraps";
  QPushButton* button = page->fallback()->openButton();
  const QImage picture = button->grab().toImage();
  const QColor fill = picture.pixelColor(button->width() / 2, 3);
  EXPECT_EQ(fill, AppTheme::light().schemePrimary) << "an outlined button shows the page through";
  navigator->pop();
  platform::Services::reset();
}

}  // namespace
