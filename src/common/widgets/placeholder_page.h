#pragma once
// A page whose own screen has not been built yet: it shows its name, centred, so
// that the shell and the routes can be used end to end in the meantime.

#include <QWidget>

class PlaceholderPage : public QWidget {
 public:
  explicit PlaceholderPage(const QString& name, QWidget* parent = nullptr);
};
