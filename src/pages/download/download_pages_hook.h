#pragma once
// Reaching the offline pages before their entries exist elsewhere: with
// ORVELLE_OPEN set to "/download:<bookId>" (":start" after it also downloads the
// chapters that need no purchase), "/download_records" or "/records:<bookId>" the client
// opens that page once the shell shows; with ORVELLE_SHOT set to a file path the
// window is saved there ORVELLE_SHOT_MS (default 10000) ms after start. For
// walking the flows by hand and in tests.

class DownloadPagesHook {
 public:
  static void install();
};
