#pragma once
// Reaching the offline pages before their entries exist elsewhere: with
// ORVELLE_OPEN set to "/download:<bookId>" or "/download_records" the client
// opens that page once the shell shows. For walking the flows by hand and in tests.

class DownloadPagesHook {
 public:
  static void install();
};
