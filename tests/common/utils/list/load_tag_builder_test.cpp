/*
 * Drives load tags and the entry list that holds them, using fake lists in place of real loading.
 * One fake suspends its load until the test emits a signal, so the phases in between can be
 * inspected; the other finishes within the call that starts it. Building a tag's view is what
 * starts a load, and the load's result moves the tag to its next phase. The last tests check the
 * signals and bounds of the entry list itself.
 */
#include "common/utils/list/load_tag_builder.h"

#include "common/utils/list/body_entitys.h"
#include "common/utils/list/list_refresh.h"
#include "common/widgets/circular_progress.h"
#include "common/widgets/retry_button.h"
#include "support/async.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QSignalSpy>
#include <QWidget>

#include <memory>

namespace {

using testing_support::spinUntil;

// A list whose loads end when the test says so.
class GatedList final : public QObject, public ListRefresh {
  Q_OBJECT

 public:
  bool last = false;
  int started = 0;

  bool isLast() const override { return last; }
  QCoro::Task<bool> skipNext(RefreshType type) override {
    EXPECT_EQ(type, RefreshType::append);
    // Counted before the coroutine suspends, so a test can read the number right after the build,
    // without running the event loop.
    ++started;
    // Suspends until the test emits finish; the signal's argument becomes the load's result.
    const bool ok = co_await qCoro(this, &GatedList::finish);
    co_return ok;
  }

 signals:
  void finish(bool ok);
};

TEST(LoadTagBuilder, StartsOneLoadHoweverOftenItIsBuilt) {
  GatedList list;
  LoadTagBuilder tag(&list);
  QWidget parent;
  // The first build starts the load. The other two find the tag loading and only make views.
  for (int i = 0; i < 3; ++i) tag.builder(&parent, 7, 0);
  EXPECT_EQ(list.started, 1);
  EXPECT_EQ(tag.phase(), LoadTagBuilder::Phase::loading);

  emit list.finish(true);
  // The phase is waited for, since the result may reach the tag only once events are processed.
  ASSERT_TRUE(spinUntil([&] { return tag.phase() == LoadTagBuilder::Phase::done; }));
  tag.builder(&parent, 7, 0);
  EXPECT_EQ(list.started, 1) << "a spent tag loads nothing more";
}

TEST(LoadTagBuilder, AFailedLoadLetsTheNextBuildAskAgain) {
  GatedList list;
  LoadTagBuilder tag(&list);
  QWidget parent;
  tag.builder(&parent, 0, 0);
  emit list.finish(false);
  // Without a retry on offer a failure leads back to idle. The first build after it starts load 2,
  // and the second finds that load running.
  ASSERT_TRUE(spinUntil([&] { return tag.phase() == LoadTagBuilder::Phase::idle; }));
  tag.builder(&parent, 0, 0);
  tag.builder(&parent, 0, 0);
  EXPECT_EQ(list.started, 2);
  emit list.finish(true);
  EXPECT_TRUE(spinUntil([&] { return tag.phase() == LoadTagBuilder::Phase::done; }));
}

// A reader's tag: a failed load shows the network-error face on every view of the
// tag, built before or after the failure, and only its retry loads again.
TEST(LoadTagBuilder, WithARetryOfferedAFailureWaitsForTheRetry) {
  GatedList list;
  LoadTagBuilder tag(&list, LoadTagBuilder::OnFailure::offerRetry);
  QWidget parent;
  QWidget* before = tag.builder(&parent, 4, 0);
  tag.builder(&parent, 4, 0);
  EXPECT_EQ(list.started, 1);
  // Visibility is asked relative to the view, because the parent is never shown and isVisible
  // would be false for every child.
  const auto failedFace = [](QWidget* view) {
    auto* retry = view->findChild<RetryButton*>();
    auto* message = view->findChild<QLabel*>();
    auto* spinner = view->findChild<CircularProgress*>();
    return retry && message && spinner && retry->isVisibleTo(view) && message->isVisibleTo(view) &&
           !spinner->isVisibleTo(view) && message->text() == QStringLiteral("网络错误") &&
           retry->text() == QStringLiteral("点击重试");
  };
  EXPECT_FALSE(failedFace(before)) << "a spinner while the load runs";
  // Taken while the spinner shows, to compare with the failed face: a different size would shift
  // the entries around the tag.
  const QSize loadingSize = before->sizeHint();

  emit list.finish(false);
  ASSERT_TRUE(spinUntil([&] { return tag.phase() == LoadTagBuilder::Phase::failed; }));
  EXPECT_TRUE(failedFace(before));
  EXPECT_EQ(before->sizeHint(), loadingSize) << "the list around the tag keeps its layout";
  QWidget* after = tag.builder(&parent, 4, 0);
  EXPECT_TRUE(failedFace(after));
  EXPECT_EQ(list.started, 1) << "building the failed tag again loads nothing";

  // The button pressed belongs to the later view, yet the earlier view must leave the failed face
  // too: both follow the one phase of the tag.
  after->findChild<RetryButton*>()->click();
  EXPECT_EQ(list.started, 2);
  EXPECT_EQ(tag.phase(), LoadTagBuilder::Phase::loading);
  EXPECT_FALSE(failedFace(before));
  // A direct retry while a load runs must be ignored, just as a further build is.
  tag.retry();
  tag.builder(&parent, 4, 0);
  EXPECT_EQ(list.started, 2) << "one load at a time";
  emit list.finish(true);
  EXPECT_TRUE(spinUntil([&] { return tag.phase() == LoadTagBuilder::Phase::done; }));
}

TEST(LoadTagBuilder, ShowsNoMoreAtTheEndAndSpinsOtherwise) {
  GatedList list;
  QWidget parent;
  list.last = true;
  LoadTagBuilder atEnd(&list);
  QWidget* view = atEnd.builder(&parent, 0, 0);
  auto* text = view->findChild<QLabel*>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), QStringLiteral("没有更多啦"));
  EXPECT_EQ(view->findChild<CircularProgress*>(), nullptr);
  EXPECT_EQ(list.started, 0);

  list.last = false;
  LoadTagBuilder more(&list);
  view = more.builder(&parent, 0, 0);
  auto* spinner = view->findChild<CircularProgress*>();
  ASSERT_NE(spinner, nullptr);
  EXPECT_EQ(spinner->size(), QSize(24, 24));
  EXPECT_EQ(spinner->strokeWidth(), 2);
  // Ends the load, so that none is left suspended when the tag and the list are destroyed.
  emit list.finish(true);
  EXPECT_TRUE(spinUntil([&] { return more.phase() == LoadTagBuilder::Phase::done; }));
}

// A list that loads at once and, as a reader does, swaps the tag for the next entries.
class InstantList final : public ListRefresh {
 public:
  BodyEntitys* body = nullptr;
  bool isLast() const override { return false; }
  QCoro::Task<bool> skipNext(RefreshType) override {
    // Runs inside the tag's own builder call and drops the list's reference to that tag.
    body->removeLast();
    co_return true;
  }
};

TEST(LoadTagBuilder, SurvivesALoadThatDropsItFromItsList) {
  InstantList list;
  BodyEntitys body;
  list.body = &body;
  // The entry list holds the only lasting reference, so the tag must be kept alive by other means
  // until its builder has returned.
  body.addAll({std::make_shared<LoadTagBuilder>(&list)});
  QWidget parent;
  QWidget* view = body.builder(&parent, 0, 0);
  EXPECT_NE(view, nullptr);
  EXPECT_TRUE(body.isEmpty());
}

TEST(BodyEntitys, TellsItsViewsWhatChanged) {
  BodyEntitys body;
  QSignalSpy inserted(&body, &BodyEntitys::inserted);
  QSignalSpy removed(&body, &BodyEntitys::removed);
  QSignalSpy refreshed(&body, &BodyEntitys::refreshed);
  QSignalSpy changed(&body, &BodyEntitys::changed);
  GatedList list;
  list.last = true;

  // Removing from or clearing an empty list, or adding nothing, must stay silent, or views would
  // update for no change.
  body.removeLast();
  body.clear();
  body.addAll({});
  EXPECT_EQ(changed.count(), 0) << "nothing changed";

  body.addAll({std::make_shared<LoadTagBuilder>(&list), std::make_shared<LoadTagBuilder>(&list)});
  body.addAll({std::make_shared<LoadTagBuilder>(&list)});
  body.removeLast();
  body.refresh();
  body.clear();
  ASSERT_EQ(inserted.count(), 2);
  // The arguments are the first index and the number of entries: two at 0, then one at 2.
  EXPECT_EQ(inserted[0], (QVariantList{0, 2}));
  EXPECT_EQ(inserted[1], (QVariantList{2, 1}));
  ASSERT_EQ(removed.count(), 2);
  EXPECT_EQ(removed[0], (QVariantList{2, 1}));
  // Clearing reports the two entries left after removeLast as a single range.
  EXPECT_EQ(removed[1], (QVariantList{0, 2}));
  EXPECT_EQ(refreshed.count(), 1);
  // Two inserts, two removals and one refresh: each of them also emits changed once.
  EXPECT_EQ(changed.count(), 5);
  EXPECT_TRUE(body.isEmpty());
}

TEST(BodyEntitys, BuildsAnEmptyBoxPastTheEnd) {
  BodyEntitys body;
  GatedList list;
  // At its end the tag builds a plain label and starts no load.
  list.last = true;
  body.addAll({std::make_shared<LoadTagBuilder>(&list)});
  QWidget parent;
  EXPECT_NE(body.builder(&parent, 0, 0)->findChild<QLabel*>(), nullptr);
  // Index 1 is the first past the single entry; 5 and -1 lie further out. Each gives a real widget
  // of size zero, while get returns null.
  for (int index : {1, 5, -1}) {
    QWidget* box = body.builder(&parent, index, 0);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->size(), QSize(0, 0));
    EXPECT_EQ(body.get(index), nullptr);
  }
}

}  // namespace

#include "load_tag_builder_test.moc"
