#pragma once
// The client's preferences: a small map of typed values kept between runs.
//
// Reads come from memory at once. Writes change memory at once and reach the file
// together, at most about a second later (and at quit), so that saving the reading
// position at every page turn costs one file write a second, not one per turn. The
// flag a write answers tells whether the file write that carried it succeeded.
// Used on the interface thread only.

#include "data/repositories/text_preferences.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>

class PreferencesFile;
namespace platform {
class SecretProtector;
}

// Every key the client stores; a key's meaning stays with the code that owns it.
namespace StorageKeys {
inline constexpr char kUserToken[] = "user_token";  // protected: use getToken / setToken
inline constexpr char kUserProfile[] = "user_profile";
inline constexpr char kDeviceFirstOpen[] = "device_first_open";
inline constexpr char kAutoPayChapter[] = "auto_pay_chapter";
inline constexpr char kLanguageInfo[] = "language_info";
inline constexpr char kCurrentLanguage[] = "current_language";
inline constexpr char kUpgradeSkipVersion[] = "upgrade_skip_version_key";
inline constexpr char kUserCollectsBookIds[] = "user_collects_bookids_key";
// The user id of the account whose shelf ids the key above holds.
inline constexpr char kUserCollectsBookIdsOwner[] = "user_collects_bookids_owner";
inline constexpr char kUserCommonClickLike[] = "user_common_clicklike_key";
inline constexpr char kUserCommonBoredom[] = "user_common_boredom_key";
inline constexpr char kCurrentChapterOfBook[] = "current_chapter_of_book";          // + book id
inline constexpr char kChapterOfPositionProcess[] = "chapter_of_position_process";  // + progress key
inline constexpr char kDomainFailoverCache[] = "domain_failover_cache";
inline constexpr char kTurnStorage[] = "turn_storage";
inline constexpr char kComicSettingStorage[] = "comic_setting_storage";
inline constexpr char kImageBg[] = "image_bg_:";  // + image id
inline constexpr char kStoragePermission[] = "storage_permission";
}  // namespace StorageKeys

class StorageService : public QObject, public TextPreferences {
  Q_OBJECT

 public:
  // Longest time a written value waits in memory before it reaches the file.
  static constexpr qint64 kFlushDelayMs = 1000;
  // After a failed file write (disk full), the next try.
  static constexpr qint64 kRetryDelayMs = 5000;

  // The store in `folder` ("preferences.json", and the token's key beside it).
  explicit StorageService(const QString& folder, QObject* parent = nullptr);
  StorageService(std::unique_ptr<PreferencesFile> file, std::unique_ptr<platform::SecretProtector> protector,
                 QObject* parent = nullptr);
  ~StorageService() override;

  // Opens the store in the application's data folder and makes it the one `to` finds
  // (and the repositories' TextPreferences).
  static QCoro::Task<StorageService*> init();
  static StorageService& to();

  QString getString(const QString& key) const override;  // "" when absent
  QCoro::Task<bool> setString(const QString& key, const QString& value) override;
  bool getBool(const QString& key) const;  // false when absent
  QCoro::Task<bool> setBool(const QString& key, bool value);
  QStringList getList(const QString& key) const;  // a new empty list when absent
  QCoro::Task<bool> setList(const QString& key, const QStringList& value);
  bool containsKey(const QString& key) const;
  QCoro::Task<bool> remove(const QString& key);

  // A colour as its 32-bit ARGB value (not awaited); none when absent.
  void saveColor(const QString& key, const QColor& color);
  std::optional<QColor> loadColor(const QString& key) const;

  // "current_chapter_of_book" + bookId: the chapter where the book was last opened.
  QString getStringPrefix(const QString& bookId) const;
  QCoro::Task<bool> setStringPrefix(const QString& bookId, const QString& chapterId);
  // "chapter_of_position_process" + progressKey: a position in a chapter, 0 when absent.
  double getDobulePrefix(const QString& progressKey) const;
  QCoro::Task<bool> setDobulePrefix(const QString& progressKey, double value);

  // "user_token" in protected form. A stored value that cannot be unprotected
  // (damaged, forged, key lost) reads as "". The token is written to the file at once.
  QString getToken() const;
  QCoro::Task<bool> setToken(QString token);

  // Writes pending changes now; true when nothing is pending or the write succeeded.
  bool flush();

 private:
  struct State;
  struct Write;
  using WriteRef = std::shared_ptr<Write>;

  // Change memory and answer the file write that will carry the change.
  WriteRef put(const QString& key, nlohmann::json value);
  WriteRef erase(const QString& key);
  WriteRef pendingWrite();
  static QCoro::Task<bool> awaitWrite(WriteRef write);
  const nlohmann::json* find(const QString& key) const;
  void scheduleFlush(qint64 delayMs);

  std::unique_ptr<State> d;
};
