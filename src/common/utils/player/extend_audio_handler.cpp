/*
 * Turns typed calls into named custom actions with a QVariantMap of arguments, and turns the
 * QVariant answers back into typed values. The action names and keys are the contract with the
 * handlers' customAction, so a change here needs the same change there. Since the calls go through
 * BaseAudioHandler, they work on a single handler as well as on the switching one, which forwards
 * what it does not answer itself.
 */
#include "common/utils/player/extend_audio_handler.h"

namespace ExtendAudioHandler {

QCoro::Task<> switchToHandler(BaseAudioHandler& handler, int index) {
  QVariantMap extras;
  extras.insert(QStringLiteral("index"), index);
  co_await handler.customAction(QStringLiteral("switchToHandler"), extras);
}

QCoro::Task<> playChapter(BaseAudioHandler& handler, QVariantMap bookInfo, std::optional<int> currentIndex,
                          std::optional<QString> data, std::optional<QUrl> uri,
                          std::optional<std::vector<PositionPageDirectory>> positionPageDirectory) {
  QVariantMap extras;
  extras.insert(QStringLiteral("bookInfo"), bookInfo);
  // An absent optional still gets its key, with an invalid QVariant, so a receiver has to test the
  // value and not just whether the key is there.
  extras.insert(QStringLiteral("currentIndex"), currentIndex ? QVariant(*currentIndex) : QVariant());
  extras.insert(QStringLiteral("data"), data ? QVariant(*data) : QVariant());
  extras.insert(QStringLiteral("uri"), uri ? QVariant(*uri) : QVariant());
  extras.insert(QStringLiteral("positionPageDirectory"),
                positionPageDirectory ? QVariant::fromValue(*positionPageDirectory) : QVariant());
  co_await handler.customAction(QStringLiteral("playChapter"), extras);
}

QCoro::Task<QPointer<PositionDataStream>> positionDataStream(BaseAudioHandler& handler) {
  const QVariant answer = co_await handler.customAction(QStringLiteral("positionDataStream"), {});
  // An invalid answer converts to a null QPointer, and the pointer also turns null once the stream
  // is destroyed, so check it before use.
  co_return answer.value<QPointer<PositionDataStream>>();
}

QCoro::Task<QPointer<IndexChangedStream>> indexChangedStream(BaseAudioHandler& handler) {
  const QVariant answer = co_await handler.customAction(QStringLiteral("indexChangedStream"), {});
  co_return answer.value<QPointer<IndexChangedStream>>();
}

QCoro::Task<bool> hasNext(BaseAudioHandler& handler) {
  const QVariant answer = co_await handler.customAction(QStringLiteral("hasNext"), {});
  co_return answer.toBool();
}

QCoro::Task<bool> hasPrevious(BaseAudioHandler& handler) {
  const QVariant answer = co_await handler.customAction(QStringLiteral("hasPrevious"), {});
  co_return answer.toBool();
}

}  // namespace ExtendAudioHandler
