#pragma once
// The follow-along bar: the text being read, and a tap that returns to the reader
// (or opens it) at the spoken place with follow-along on.

#include "common/utils/player/base_audio_handler.h"
#include "common/utils/player/follow_along.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

class DetailsService;

class TTsPlayerInfo final : public QWidget {
  Q_OBJECT

 public:
  TTsPlayerInfo(BaseAudioHandler* handler, DetailsService& details, MediaItem item, QWidget* parent = nullptr);

  int pastQuantity() const { return pastQuantity_; }
  QLabel* text() const { return text_; }
  // The whole text of the last report, which the label elides to its width.
  const QString& spoken() const { return spoken_; }
  // The text shown for a report: from a little before the spoken place, trimmed.
  static QString shownText(const IndexChanged& changed);
  // Back to the reader below, or a freshly loaded book in a new reader.
  void open();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  DetailsService& details_;
  MediaItem item_;
  void elide();

  QLabel* text_;
  QString spoken_;
  int pastQuantity_ = 0;
};
