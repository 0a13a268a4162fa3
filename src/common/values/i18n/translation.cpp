/*
 * Holds the text tables by language code and answers look-ups from them, starting from the
 * built-in table and those kept in the preferences. Choosing a language stores the choice, loads
 * its tables, merges and saves them, and then switches the locale. Changes to tables or locale go
 * out through one shared hub, so views can follow texts without knowing the instance. Look-ups
 * also work before the instance is made, from the built-in table alone.
 */
#include "common/values/i18n/translation.h"

#include "common/services/storage_service.h"
#include "common/utils/tools/maps.h"
#include "common/values/i18n/zh_cn.h"
#include "data/entities/language.h"
#include "data/entities/wire/json_reader.h"
#include "data/entities/wire/json_writer.h"
#include "data/repositories/i18n_repository.h"
#include "platform/logger.h"
#include "platform/observable.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>

#include <utility>

namespace {

const Translation::Table& builtInTable() {
  static const Translation::Table table = [] {
    Translation::Table built;
    for (const auto& [key, text] : i18n::zhCN()) built.insert(key, text);
    return built;
  }();
  return table;
}

// The pointer turns null when the instance is destroyed with its parent, the application object,
// so a later getInstance makes a new one instead of returning a dangling pointer.
QPointer<Translation>& theInstance() {
  static QPointer<Translation> instance;
  return instance;
}

// What followers listen to: it outlives any one instance (a test may make a new one).
platform::ObservableBase& followers() {
  // The hub belongs to the application object; once that is gone the pointer is null and the next
  // call makes a hub for the current application.
  static QPointer<platform::ObservableBase> hub;
  if (!hub) hub = new platform::ObservableBase(QCoreApplication::instance());
  return *hub;
}

// A text stored under a key that may be missing; a value of another type fails.
bool readTextField(const wire::Json& json, const char* key, QString& out) {
  const auto it = json.find(key);
  // A missing or null field counts as read and leaves out as it was.
  if (it == json.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = QString::fromStdString(it->get<std::string>());
  return true;
}

// The tables stored under "language_info". A stored value that is not an object of
// objects is logged and left out, so that damaged preferences never stop the start.
QMap<QString, Translation::Table> storedTables() {
  QMap<QString, Translation::Table> tables;
  const QString stored = StorageService::to().getString(StorageKeys::kLanguageInfo);
  if (stored.isEmpty()) return tables;
  const wire::Decoded<wire::Json> json = wire::parse(stored.toStdString());
  if (!json.ok() || !json->is_object()) {
    logger().error(QStringLiteral("The stored language tables are no JSON object; the built-in texts stay"));
    return tables;
  }
  for (auto it = json->begin(); it != json->end(); ++it) {
    const QString code = QString::fromStdString(it.key());
    if (!it->is_object()) {
      logger().error(QStringLiteral("The stored language table %1 is no JSON object; left out").arg(code));
      continue;
    }
    tables.insert(code, Maps::convertToStringMapStrict(it.value()));
  }
  return tables;
}

}  // namespace

wire::Json Language::toJson() const {
  return wire::Writer()
      .text("name", name)
      .text("language", language)
      .text("country", country)
      .boolean("isSelect", isSelect)
      .take();
}

// Lenient on absence, strict on type: "{}" gives a language with empty texts, but a number under
// "name" gives none. Callers must therefore still check for empty codes, as getDefault does.
std::optional<Language> Language::fromJson(const wire::Json& json) {
  if (!json.is_object()) return std::nullopt;
  Language stored;
  if (!readTextField(json, "name", stored.name) || !readTextField(json, "language", stored.language) ||
      !readTextField(json, "country", stored.country)) {
    return std::nullopt;
  }
  const auto select = json.find("isSelect");
  if (select != json.end() && !select->is_null()) {
    if (!select->is_boolean()) return std::nullopt;
    stored.isSelect = select->get<bool>();
  }
  return stored;
}

QString AppLocale::name() const {
  return countryCode.isEmpty() ? languageCode : languageCode + QLatin1Char('_') + countryCode;
}

AppLocale AppLocale::device() {
  const QString name = QLocale::system().name();
  const qsizetype cut = name.indexOf(QLatin1Char('_'));
  // A name without an underscore, such as "C", is taken whole as the language code; "zh_CN" is cut
  // at 2 into "zh" and "CN".
  if (cut < 0) return AppLocale{name, QString()};
  return AppLocale{name.left(cut), name.mid(cut + 1)};
}

Translation::Translation() : QObject(QCoreApplication::instance()) {
  tables_.insert(kBuiltInCode, builtInTable());
  languages_.append(
      Language{QStringLiteral("简体中文"), QStringLiteral("zh"), QStringLiteral("CN"), kBuiltInCode, false});
}

// Nothing is awaited between the check and the assignment, so a second call cannot slip in and
// make another instance.
QCoro::Task<Translation*> Translation::getInstance() {
  if (Translation* made = theInstance()) co_return made;
  auto* made = new Translation();
  // A stored table takes the place of the table of its code, the built-in one included.
  const QMap<QString, Table> stored = storedTables();
  for (auto it = stored.begin(); it != stored.end(); ++it) made->tables_.insert(it.key(), it.value());
  made->locale_ = getDefault();
  // Published last, so that tr keeps answering from the built-in table until the tables and locale
  // are complete.
  theInstance() = made;
  co_return made;
}

Translation* Translation::instance() { return theInstance(); }

std::optional<Language> Translation::geCurrenttLanguage() {
  const QString stored = StorageService::to().getString(StorageKeys::kCurrentLanguage);
  if (stored.isEmpty()) return std::nullopt;
  const wire::Decoded<wire::Json> json = wire::parse(stored.toStdString());
  std::optional<Language> language = json.ok() ? Language::fromJson(*json) : std::nullopt;
  if (!language) logger().error(QStringLiteral("The stored language is unreadable; the device's locale is used"));
  return language;
}

AppLocale Translation::getDefault() {
  const std::optional<Language> stored = geCurrenttLanguage();
  // Both codes are needed; a stored language with just one of them falls back to the device's
  // locale.
  if (stored && !stored->language.isEmpty() && !stored->country.isEmpty()) {
    return AppLocale{stored->language, stored->country};
  }
  return AppLocale::device();
}

QString Translation::tr(const QString& key) {
  if (const Translation* made = theInstance()) return made->text(key);
  return builtInTable().value(key, key);
}

QString Translation::tr(const QString& key, qint64 value) {
  QString text = tr(key);
  text.replace(QStringLiteral("{}"), QString::number(value));
  return text;
}

// The fallback works per key, not per table: a table that lacks the key passes the search on. With
// locale "zh_TW" it tries "zh_TW", then "zh", then the "zh_" tables in key order, and then the
// built-in table. A text that is present but empty counts as found.
QString Translation::text(const QString& key) const {
  auto lookUp = [&](const QString& code) -> std::optional<QString> {
    const auto table = tables_.constFind(code);
    if (table == tables_.cend()) return std::nullopt;
    const auto text = table->constFind(key);
    if (text == table->cend()) return std::nullopt;
    return *text;
  };
  if (auto text = lookUp(locale_.name())) return *text;
  // Another country's table of the same language serves before the fallback.
  if (auto text = lookUp(locale_.languageCode)) return *text;
  const QString sameLanguage = locale_.languageCode + QLatin1Char('_');
  for (auto it = tables_.cbegin(); it != tables_.cend(); ++it) {
    if (!it.key().startsWith(sameLanguage)) continue;
    if (auto text = lookUp(it.key())) return *text;
  }
  if (auto text = lookUp(kBuiltInCode)) return *text;
  return key;
}

// The first run comes before the connection because the connection takes apply over by move.
// Passing context as the receiver makes Qt drop the connection when it is destroyed, so apply may
// capture it.
void Translation::follow(QObject* context, std::function<void()> apply) {
  apply();
  QObject::connect(&followers(), &platform::ObservableBase::changed, context, std::move(apply));
}

void Translation::announceChange() {
  emit changed();
  emit followers().changed();
}

void Translation::setLocale(const AppLocale& locale) {
  // Setting the same locale again announces nothing, which spares the views a needless refresh.
  if (locale == locale_) return;
  locale_ = locale;
  announceChange();
}

void Translation::updateType(const QList<LanguageResponse>& answers) {
  for (const LanguageResponse& answer : answers) {
    if (!answer.name || !answer.language || !answer.country || !answer.code) {
      logger().error(QStringLiteral("A server language without name, language, country or code is left out: ") +
                     answer.toString());
      continue;
    }
    const Language language{*answer.name, *answer.language, *answer.country, *answer.code, false};
    // Equality ignores the code and the selection mark, so an entry that agrees in name, language
    // and country is skipped even if its code differs; the one already listed stays.
    if (!languages_.contains(language)) languages_.append(language);
  }
}

void Translation::updateInfo(const QList<LanguageResponse>& answers) {
  for (const LanguageResponse& answer : answers) {
    if (!answer.code) {
      logger().error(QStringLiteral("A server table without a code is left out: ") + answer.toString());
      continue;
    }
    // Indexing creates an empty table for a code not seen before. In an existing table, keys that
    // the answer does not mention keep their texts.
    Table& table = tables_[*answer.code];
    for (auto it = answer.info.cbegin(); it != answer.info.cend(); ++it) table.insert(it.key(), it.value());
  }
  // One announcement after all answers are merged, so followers don't read a half-merged set.
  announceChange();
}

// The choice is stored before loading starts, so it survives a failed load and getDefault finds it
// at the next start. Raising selection_ here makes every load still under way outdated.
void Translation::selectLanguage(const Language& language) {
  StorageService& storage = StorageService::to();
  storage.remove(StorageKeys::kCurrentLanguage);  // not awaited
  storage.setString(StorageKeys::kCurrentLanguage, QString::fromStdString(wire::dump(language.toJson())));
  const AppLocale target = language.language.isEmpty() || language.country.isEmpty()
                               ? AppLocale::device()
                               : AppLocale{language.language, language.country};
  loadTables(language, target, ++selection_);  // not awaited
}

// The language and locale are taken by value because the coroutine outlives the call, and the
// caller's references may be gone by the time it resumes.
QCoro::Task<> Translation::loadTables(Language language, AppLocale target, quint64 generation) {
  QPointer<Translation> self(this);
  QList<LanguageResponse> answers;
  try {
    // Built apart: GCC 12 destroys a braced argument of a co_await twice (the texts of
    // the language, shared with the list of languages, were freed under it).
    LanguageRequest request{language.code, language.language, language.country};
    answers = co_await i18nRepository::loadLanguageInfo(std::move(request));
  } catch (const std::exception& failure) {
    // The choice stays stored; the locale changes at the next start.
    logger().info(
        QStringLiteral("The tables of %1 did not load: %2").arg(language.code, QString::fromUtf8(failure.what())));
    co_return;
  }
  // self must be tested first, as selection_ belongs to an object that may have been destroyed
  // during the wait. If choice 1 is still loading when choice 2 is made, its answer finds 1
  // against 2 and is dropped, neither merged nor saved.
  if (!self || generation != selection_) co_return;  // a later choice is on its way
  // Merging comes before saving, so the new texts are stored, and before the switch, so followers
  // that run on the new locale find its texts. Followers may run twice: once for the tables and
  // once for the locale.
  updateInfo(answers);
  saveTables();
  setLocale(target);
}

// Writes every table, the built-in one included, as an object of code to key to text, which is the
// shape storedTables reads back. The whole stored value is replaced each time.
void Translation::saveTables() const {
  wire::Json all = wire::Json::object();
  for (auto it = tables_.cbegin(); it != tables_.cend(); ++it) {
    wire::Json table = wire::Json::object();
    for (auto text = it->cbegin(); text != it->cend(); ++text) {
      table[text.key().toStdString()] = text.value().toStdString();
    }
    all[it.key().toStdString()] = std::move(table);
  }
  StorageService::to().setString(StorageKeys::kLanguageInfo, QString::fromStdString(wire::dump(all)));  // not awaited
}

// Entries sharing the name are all marked. With only set and no entry of that name, the list ends
// up with nothing marked. No change is announced, since looked-up texts stay the same.
void Translation::markLanguage(const QString& name, bool only) {
  for (Language& language : languages_) {
    if (language.name == name) {
      language.isSelect = true;
    } else if (only) {
      language.isSelect = false;
    }
  }
}
