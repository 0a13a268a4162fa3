#pragma once
// The settings row "清除缓存": the size of the client's temporary folder, measured
// off the interface thread each time the row is shown, and a tap that empties what
// can be fetched again (the response cache and that folder) under a loading overlay.

#include <QWidget>

#include <QCoro/QCoroTask>

class QLabel;

class ClearCacheWidget : public QWidget {
  Q_OBJECT
 public:
  static constexpr qint64 kOverlayLingerMs = 1000;

  explicit ClearCacheWidget(QWidget* parent = nullptr);

  // -1 until the first measurement has arrived.
  qint64 size() const { return size_; }
  QLabel* sizeLabel() const { return sizeLabel_; }
  bool isClearing() const { return clearing_; }

  // Measures again; the answer arrives later.
  void measure();
  QCoro::Task<> clear();

  // What the tap empties: the response cache rows and the temporary folder's files,
  // with the download and import engines paused meanwhile.
  static QCoro::Task<> clearCaches();

 signals:
  void measured(qint64 size);
  void cleared();

 protected:
  void showEvent(QShowEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QCoro::Task<> measureTask();

  qint64 size_ = -1;
  quint64 generation_ = 0;
  bool clearing_ = false;
  QLabel* sizeLabel_;
};
