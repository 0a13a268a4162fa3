#pragma once
// The WeChat bridge. Start-up registers the application with it after consent,
// without waiting. No bridge stands behind it yet: registering does nothing. The
// bridge registers its own utility in this one's place.

#include <QCoro/QCoroTask>

class WxSdkUtil {
 public:
  virtual ~WxSdkUtil() = default;

  // The registered utility; this do-nothing one until the bridge registers its own.
  static WxSdkUtil& getInstance();

  // Registers with the SDK once per run; later calls answer at once. Throws when
  // the registration fails.
  virtual QCoro::Task<> initIfNeed();
};
