#pragma once
// The update dialog: a dimmed layer over the whole window under a card that
// offers a newer version. "跳过" (not offered for a forced update) remembers the
// version and takes the dialog down; "升级" goes to the update and leaves the
// dialog up.

#include <QWidget>

class QAbstractButton;

class UpdateAppPopWidget : public QWidget {
  Q_OBJECT
 public:
  UpdateAppPopWidget(const QString& title, const QString& version, const QString& url, bool forced,
                     QWidget* parent = nullptr);

  QWidget* card() const { return card_; }
  // Null for a forced update.
  QAbstractButton* skipButton() const { return skip_; }
  QAbstractButton* upgradeButton() const { return upgrade_; }

 private:
  void skipVersion();

  QString version_;
  QString url_;
  QWidget* card_;
  QAbstractButton* skip_ = nullptr;
  QAbstractButton* upgrade_;
};
