#pragma once
// Whether the machine is online, as the configuration service's watcher last heard.

class PermissionUtils {
 public:
  static constexpr int kOnline = 0;
  static constexpr int kOffline = 1;

  // 1 when the last reported list holds none; 0 otherwise, also before the first
  // report and when no configuration service runs.
  static int networkStatus();
};
