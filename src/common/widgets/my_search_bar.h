#pragma once
// The home search bar: a rounded field that opens the catalogue's search page, and
// a grid icon that opens the classification page. The search page belongs to the
// catalogue, above this layer: it is opened through a function registered at
// start-up (none registered: the field does nothing).

#include <QWidget>

#include <functional>

class QToolButton;

class MySearchBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kFieldHeight = 27;

  // Opens the search page over the page that holds `context`.
  using SearchOpener = std::function<void(QWidget* context)>;
  static void setSearchOpener(SearchOpener opener);

  explicit MySearchBar(QWidget* parent = nullptr);

  QWidget* field() const { return field_; }
  QToolButton* classifyButton() const { return classify_; }
  QSize sizeHint() const override;

 private:
  void openSearch();
  void openClassify();

  QWidget* field_;
  QToolButton* classify_;
};
