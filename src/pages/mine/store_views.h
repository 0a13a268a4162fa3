#pragma once
// Small views that the account and store pages share: a plain-text label of a
// size, a box that reports taps, and the list row of the menu and the settings.

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

QLabel* plainLabel(const QString& text, int pixelSize, QWidget* parent, bool bold = false);
// The same on one line cut with an ellipsis at the width it is given (server texts).
QLabel* elidedLabel(const QString& text, int pixelSize, QWidget* parent, bool bold = false);

// Reports a press released on it.
class TapBox : public QWidget {
  Q_OBJECT
 public:
  explicit TapBox(std::function<void()> onTap, QWidget* parent = nullptr);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> onTap_;
};

// A row 50 high: an optional leading icon, the title, an optional trailing view and
// a forward arrow when it opens something. Its "rowTitle" property names it.
class StoreRow : public TapBox {
  Q_OBJECT
 public:
  StoreRow(const QString& title, std::function<void()> onTap, const QString& leadingIcon = {},
           QWidget* trailing = nullptr, QWidget* parent = nullptr);
  void setTitle(const QString& title);
  // The title is the text of `key`, now and after every switch of language.
  void followKey(const QString& key);

 private:
  QLabel* title_;
};
