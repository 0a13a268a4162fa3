#pragma once
// How the local shelf asks for files: the one-time consent and the platform's
// file dialog. The controller sees only this; tests give it a scripted one.

#include "platform/my_file.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <memory>

class ImportPicker {
 public:
  virtual ~ImportPicker() = default;

  // The consent dialog; true when the user confirmed.
  virtual QCoro::Task<bool> askConsent() = 0;
  // The file dialog for several files; empty when cancelled.
  virtual QCoro::Task<QList<MyFile>> pickFiles() = 0;

  // The dialogs over the client's window.
  static std::unique_ptr<ImportPicker> system();
};
