#pragma once
// The custom actions of the handlers as typed operations on any handler.

#include "common/utils/player/base_audio_handler.h"
#include "common/utils/player/follow_along.h"
#include "common/utils/player/position_page_directory.h"

#include <QPointer>
#include <QUrl>

#include <optional>
#include <vector>

Q_DECLARE_METATYPE(QPointer<PositionDataStream>)
Q_DECLARE_METATYPE(QPointer<IndexChangedStream>)
Q_DECLARE_METATYPE(std::vector<PositionPageDirectory>)

namespace ExtendAudioHandler {

QCoro::Task<> switchToHandler(BaseAudioHandler& handler, int index);
QCoro::Task<> playChapter(BaseAudioHandler& handler, QVariantMap bookInfo, std::optional<int> currentIndex,
                          std::optional<QString> data, std::optional<QUrl> uri = std::nullopt,
                          std::optional<std::vector<PositionPageDirectory>> positionPageDirectory = std::nullopt);
// The stream of the handler that is current now; null when it has none.
QCoro::Task<QPointer<PositionDataStream>> positionDataStream(BaseAudioHandler& handler);
QCoro::Task<QPointer<IndexChangedStream>> indexChangedStream(BaseAudioHandler& handler);
QCoro::Task<bool> hasNext(BaseAudioHandler& handler);
QCoro::Task<bool> hasPrevious(BaseAudioHandler& handler);

}  // namespace ExtendAudioHandler
