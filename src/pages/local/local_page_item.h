#pragma once
// One book of the local shelf: its cover (or a type icon), name, "添加章节",
// its type tag, the veil of its import and, after a long press, the menu to
// delete it or put it on or off the shelf.

#include "data/entities/page_config.h"
#include "pages/local/localbook_controller.h"

#include <QElapsedTimer>
#include <QWidget>

class QPushButton;

class LocalPageItem : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kLongPressMs = 500;

  LocalPageItem(LocalbookVO vo, std::optional<ImportPageConfig> config, LocalbookController* controller,
                QWidget* parent = nullptr);

  // "漫画", "电子书", "听书", "音频" or "".
  static QString typeTag(const QString& bookType);
  // The veil's height share: 0 when negative.
  static double maskHeight(std::optional<double> fraction);

  bool menuShown() const { return menuShown_; }
  bool collected() const { return collected_; }
  void toggleMenu();
  void tap();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeMenu();

  LocalbookVO vo_;
  std::optional<ImportPageConfig> config_;
  LocalbookController* controller_;
  QImage cover_;
  bool menuShown_ = false;
  bool collected_ = false;
  QElapsedTimer pressed_;
  QWidget* menu_ = nullptr;
  QPushButton* shelfButton_ = nullptr;
  QPushButton* addButton_ = nullptr;
};
