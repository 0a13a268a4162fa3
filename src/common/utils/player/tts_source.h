#pragma once
// The chapter text being spoken, cut into partitions, and where in it speech is.

#include "common/utils/player/media_item.h"

#include <QList>
#include <QString>

#include <vector>

class TTsSource {
 public:
  TTsSource() = default;
  TTsSource(int startOffset, QString text, int maxLength, MediaItem mediaItem);

  const MediaItem& mediaItem() const { return mediaItem_; }
  const QString& text() const { return text_; }
  int length() const { return static_cast<int>(text_.size()); }
  int maxLength() const { return maxLength_; }
  const std::vector<int>& boundaries() const { return boundaries_; }
  int startOffset() const { return startOffset_; }
  // From 1: partition i runs from boundary i - 1 to boundary i.
  int partitionIndex() const { return partitionIndex_; }
  int partitionCount() const { return static_cast<int>(boundaries_.size()) - 1; }
  bool isLastPartition() const { return partitionIndex_ >= partitionCount(); }
  int partitionBegin() const;
  int partitionEnd() const;
  QString partition() const;
  // The sources of the sequence: always this one.
  QList<MediaItem> sequence() const { return {mediaItem_}; }

  // The first partition whose end lies beyond `offset`; unchanged when none does.
  void setPartitionIndex(int offset);
  void nextPartition() { ++partitionIndex_; }

 private:
  MediaItem mediaItem_;
  QString text_;
  int maxLength_ = 500;
  std::vector<int> boundaries_{0, 0};
  int partitionIndex_ = 1;
  int startOffset_ = 0;
};
