#pragma once
// The page of "/application": the bottom tabs once the server's page
// configuration has loaded; until then the loading face, or the network-error
// face after a failure. It shows what its controller's load state says, and asks
// for consent when the controller wants it asked.

#include <QPointer>
#include <QWidget>

#include <functional>

#include "pages/application/application_controller.h"

class StateStack;

class ApplicationPage : public QWidget {
  Q_OBJECT

 public:
  // Makes the page of a tab.
  using TabPages = std::function<QWidget*(const ApplicationVO& tab)>;

  ApplicationPage(ApplicationController& controller, TabPages makePage, std::function<bool()> isSignedIn,
                  QWidget* parent = nullptr);
  ~ApplicationPage() override;

  int loadState() const { return controller_.loadState().value(); }
  bool isRetrying() const { return controller_.isRetrying(); }
  // The face or the bar page now shown.
  QWidget* content() const;

 private:
  void showLoadState(int loadState);
  void askConsent();

  ApplicationController& controller_;
  TabPages makePage_;
  std::function<bool()> isSignedIn_;
  StateStack* stack_;
};
