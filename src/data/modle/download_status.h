#pragma once
// Where a downloaded or imported chapter stands, as the "status" column of
// "local_chapter" keeps it.

#include <QtGlobal>

#include <optional>

enum class DownloadStatus : qint64 {
  awaitingPayment = -2,  // chosen with a purchase whose answer has not come yet
  cancelled = -1,
  waiting = 0,
  running = 1,
  networkError = 2,
  done = 3,
  failed = 4,
};

// The number the column holds.
constexpr qint64 wireValue(DownloadStatus status) { return static_cast<qint64>(status); }

// The run ended badly, by the network or otherwise: it may be tried again.
constexpr bool hasFailed(std::optional<DownloadStatus> status) {
  return status == DownloadStatus::networkError || status == DownloadStatus::failed;
}

// On the download page the chapter may be chosen again: its last run was cancelled or failed.
// A row without a status counts as waiting.
constexpr bool mayBeChosenAgain(std::optional<DownloadStatus> status) {
  const DownloadStatus known = status.value_or(DownloadStatus::waiting);
  return known == DownloadStatus::cancelled || known == DownloadStatus::failed;
}

// Counted in a book's downloaded size: begun, and not cancelled or failed for good.
inline constexpr DownloadStatus kCountedInBookSize[] = {DownloadStatus::running, DownloadStatus::networkError,
                                                        DownloadStatus::done};
// Queued again when the client starts: not finished, and not given up.
inline constexpr DownloadStatus kResumedAtStart[] = {DownloadStatus::waiting, DownloadStatus::running,
                                                     DownloadStatus::networkError};
