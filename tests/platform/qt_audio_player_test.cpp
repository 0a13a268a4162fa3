// The media framework's player behind the audio service: waits on it end with it.

#include "platform/qt_audio_player.h"

#include "support/async.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace {

using testing_support::spinUntil;

struct Outcome {
  bool ended = false;
  bool failed = false;
};

QCoro::Task<> loading(platform::AudioPlayer* player, QUrl url, std::shared_ptr<Outcome> outcome) {
  try {
    co_await player->setSource(url);
  } catch (const platform::AudioError&) {
    outcome->failed = true;
  }
  outcome->ended = true;
}

// A source whose host takes the connection and never answers keeps the player loading;
// when the player goes meanwhile, the load ends as failed instead of waiting for ever
// (its frames would be kept to the end of the process).
TEST(QtAudioPlayer, ALoadStillWaitingEndsWhenThePlayerGoes) {
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  QList<QTcpSocket*> held;
  QObject::connect(&silent, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* socket = silent.nextPendingConnection()) held << socket;
  });
  auto player = std::make_unique<platform::QtAudioPlayer>();
  auto outcome = std::make_shared<Outcome>();
  QCoro::Task<> task =
      loading(player.get(), QUrl(QStringLiteral("http://127.0.0.1:%1/a.mp3").arg(silent.serverPort())), outcome);
  ASSERT_TRUE(spinUntil([&] { return !held.isEmpty(); })) << "the player asks the host for the media";
  EXPECT_FALSE(outcome->ended);

  player.reset();
  EXPECT_TRUE(spinUntil([&] { return outcome->ended; })) << "the load still waits on a player that is gone";
  EXPECT_TRUE(outcome->failed);
}

}  // namespace
