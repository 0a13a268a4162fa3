#pragma once
// The client's texts by language. Views look a text up by its key; the current
// locale's table answers, else a table of the same language, else the built-in
// Simplified Chinese one, else the key itself (so server-given names that are
// no key show unchanged). The server can add tables for further languages; they
// are kept in the preferences for the next runs. Interface thread only.

#include "data/entities/wire/record.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

struct LanguageResponse;

// A language the user can choose.
struct Language {
  QString name;
  QString language;  // language code, "zh"
  QString country;   // country code, "CN"
  QString code;      // the code of its table, "zh_CN"; not stored
  bool isSelect = false;

  // Stored form: "name", "language", "country", "isSelect".
  wire::Json toJson() const;
  // The stored form read back (code ""); none when it is not one.
  static std::optional<Language> fromJson(const wire::Json& json);

  // The same language: name, language and country agree.
  friend bool operator==(const Language& a, const Language& b) {
    return a.name == b.name && a.language == b.language && a.country == b.country;
  }
};

// A locale as the tables know it: a language code and a country code.
struct AppLocale {
  QString languageCode;
  QString countryCode;

  // "zh_CN"; the language code alone when there is no country.
  QString name() const;
  // The device's locale.
  static AppLocale device();
  friend bool operator==(const AppLocale&, const AppLocale&) = default;
};

class Translation : public QObject {
  Q_OBJECT
 public:
  using Table = QMap<QString, QString>;

  static inline const QString kBuiltInCode = QStringLiteral("zh_CN");

  // The one instance; the first call makes it from the built-in table and the stored tables.
  static QCoro::Task<Translation*> getInstance();
  // The instance once made, else null.
  static Translation* instance();

  // The locale of the first frame: the stored language's, else the device's.
  static AppLocale getDefault();
  // The stored choice (with code ""), or none.
  static std::optional<Language> geCurrenttLanguage();

  // The text of `key` in the current locale (the built-in table before the instance exists).
  static QString tr(const QString& key);
  // As tr, with every "{}" in the text replaced by `value`.
  static QString tr(const QString& key, qint64 value);
  // Runs `apply` now and again whenever looked-up texts may read differently (a table or
  // the locale changed, on any instance), until `context` is destroyed: the views shown
  // when the language is switched change at once.
  static void follow(QObject* context, std::function<void()> apply);
  // `view->setText` with the text of `key`, now and after every switch.
  template <typename View>
  static void showText(View* view, const QString& key) {
    follow(view, [view, key] { view->setText(tr(key)); });
  }

  QString text(const QString& key) const;
  const QMap<QString, Table>& keys() const { return tables_; }
  const QList<Language>& languages() const { return languages_; }
  const AppLocale& locale() const { return locale_; }
  void setLocale(const AppLocale& locale);

  // Marks every language of that name as chosen; with `only`, unmarks the others first.
  void markLanguage(const QString& name, bool only = false);
  // Adds each server language that the list does not hold yet.
  void updateType(const QList<LanguageResponse>& answers);
  // Merges the server's tables into the tables of the same code (the server's text wins).
  void updateInfo(const QList<LanguageResponse>& answers);
  // Stores the choice at once, then loads the language's tables from the server;
  // once they are in, they are stored and the locale switches. Returns at once.
  void selectLanguage(const Language& language);

 signals:
  // A table or the locale changed: looked-up texts may read differently now.
  void changed();

 private:
  Translation();
  QCoro::Task<> loadTables(Language language, AppLocale target, quint64 generation);
  // Tells this instance's listeners and every follower.
  void announceChange();
  void saveTables() const;

  QMap<QString, Table> tables_;
  QList<Language> languages_;
  AppLocale locale_;
  quint64 selection_ = 0;  // the newest choice wins over answers still on their way
};
