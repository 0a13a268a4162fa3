#include "reader_fixture.h"

#include "common/utils/list/body_entitys.h"
#include "common/utils/panel/panel_control.h"
#include "common/utils/turn/base/book_fx.h"
#include "common/utils/turn/base/turn_controller.h"
#include "pages/text/text_direction.h"
#include "pages/text/text_to_builder.h"

#include <QTest>

namespace {

using namespace reader_testing;

TEST_F(ReaderTest, OpensAChapterInTheScrollModeByDefault) {
  ReadBookPage* page = open(book(), QStringLiteral("200101"));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(shown(page));
  QTest::qWait(300);
  shot(QStringLiteral("scroll"));
  EXPECT_EQ(page->controller()->chapterName.value(), QStringLiteral("第一章 山雨"));
}

TEST_F(ReaderTest, OpensInCoverMode) {
  storeSettings(R"({"color":4294959282,"fontSize":20.0,"turnPagesWay":0})");
  ReadBookPage* page = open(book(), QStringLiteral("200101"));
  ASSERT_TRUE(shown(page));
  QTest::qWait(300);
  shot(QStringLiteral("cover"));
  page->body()->panelControl()->operate(true);
  QTest::qWait(700);
  shot(QStringLiteral("panel"));
}

}  // namespace
