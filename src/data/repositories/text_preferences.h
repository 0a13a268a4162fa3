#pragma once
// Texts kept between runs under a key, for the marks a repository keeps beside its
// tables. The preferences store answers it.

#include "platform/services.h"

#include <QString>

#include <QCoro/QCoroTask>

class TextPreferences {
 public:
  virtual ~TextPreferences() = default;

  // The one exposed (platform::Services); throws platform::ServiceNotFound when none is open.
  static TextPreferences& find() { return platform::Services::find<TextPreferences>(); }

  // "" when absent.
  virtual QString getString(const QString& key) const = 0;
  // Memory at once; the flag tells whether the file write that carried it succeeded.
  virtual QCoro::Task<bool> setString(const QString& key, const QString& value) = 0;
};
