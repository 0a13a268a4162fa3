/*
 * Checks how shared file paths reach a single listener: batches that arrive before anyone listens
 * are kept, then delivered in order from the event loop, and later batches follow the same way.
 * The listener is state shared by the whole process, so it is reset after each test.
 */
#include "common/utils/tools/receive_sharing.h"

#include "support/async.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

using testing_support::spinUntil;

class ReceiveSharingTest : public ::testing::Test {
 protected:
  // The recorder captures this fixture, so it must be unregistered before the fixture is
  // destroyed.
  void TearDown() override { ReceiveSharing::reset(); }
  QList<QStringList> heard;
  ReceiveSharing::Listener recorder() {
    return [this](const QStringList& paths) { heard.append(paths); };
  }
};

TEST_F(ReceiveSharingTest, FilesHandedOverBeforeAnyListenerReachTheFirstListenerInOrder) {
  ReceiveSharing::share({"/books/a.txt", "/books/b.epub"});
  ReceiveSharing::share({"/books/c.pdf"});
  ReceiveSharing::listen(recorder());
  // Delivered from the event loop, not inside listen.
  EXPECT_TRUE(heard.isEmpty());
  ASSERT_TRUE(spinUntil([&] { return heard.size() == 2; }));
  EXPECT_EQ(heard, (QList<QStringList>{{"/books/a.txt", "/books/b.epub"}, {"/books/c.pdf"}}));

  ReceiveSharing::share({"/books/d.mp3"});
  ASSERT_TRUE(spinUntil([&] { return heard.size() == 3; }));
  EXPECT_EQ(heard.last(), QStringList{"/books/d.mp3"});
}

TEST_F(ReceiveSharingTest, ASecondListenerInTheSameRunIsIgnored) {
  ReceiveSharing::listen(recorder());
  QList<QStringList> second;
  ReceiveSharing::listen([&](const QStringList& paths) { second.append(paths); });
  ReceiveSharing::share({"/books/a.txt"});
  ASSERT_TRUE(spinUntil([&] { return heard.size() == 1; }));
  // One more pass over the event loop gives a wrongly kept second listener its chance to run.
  QCoreApplication::processEvents();
  EXPECT_TRUE(second.isEmpty());
}

}  // namespace
