/*
 * Builds the set of roots for one run by laying the command line's values over the build settings.
 * parse() starts from defaults(), passes each given address through checkedRoot() and answers
 * either a complete set or the first error, never a half-overridden one. setCurrent() assigns into
 * one shared object, so a reference taken earlier from current() shows the new values too.
 */
#include "common/values/launch_options.h"

#include "build_settings.h"
#include "common/values/web_address.h"

#include <QCommandLineParser>
#include <QUrl>

namespace {

QStringList fromSettings(const std::string_view* begin, const std::string_view* end) {
  QStringList list;
  // The length is passed along because a string_view need not end in a null character.
  for (auto it = begin; it != end; ++it) list << QString::fromUtf8(it->data(), static_cast<qsizetype>(it->size()));
  return list;
}

QString fromSetting(std::string_view v) { return QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size())); }

// An address must be an absolute http or https URL with a host. Roots get their
// trailing "/" so that "portal/..." paths resolve beneath them.
std::optional<QString> checkedRoot(const QString& text, bool root) {
  const std::optional<QUrl> url = webAddress(text);
  // A query or fragment is refused because a path appended after it would become part of it
  // instead of the path.
  if (!url || url->hasQuery() || url->hasFragment()) return std::nullopt;
  QString out = url->toString();
  // Without the slash, resolving "portal/x" against "host/api" would replace "api"; against
  // "host/api/" it gives "host/api/portal/x".
  if (root && !out.endsWith(QLatin1Char('/'))) out += QLatin1Char('/');
  return out;
}

LaunchOptions& currentOptions() {
  // Built on the first call, so the defaults do not depend on the order in which static objects
  // are initialised.
  static LaunchOptions options = LaunchOptions::defaults();
  return options;
}

}  // namespace

LaunchOptions LaunchOptions::defaults() {
  LaunchOptions o;
  // These values skip checkedRoot(): a root in the build settings must already end in "/".
  o.apiRoots = fromSettings(std::begin(build_settings::kApiRoots), std::end(build_settings::kApiRoots));
  o.backupRoots = fromSettings(std::begin(build_settings::kBackupRoots), std::end(build_settings::kBackupRoots));
  o.staticRoot = fromSetting(build_settings::kStaticRoot);
  o.webRoot = fromSetting(build_settings::kWebRoot);
  o.probeUrl = fromSetting(build_settings::kProbeUrl);
  return o;
}

std::variant<LaunchOptions, QString> LaunchOptions::parse(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Orvelle reading client"));
  const QCommandLineOption api(QStringLiteral("api-root"), QStringLiteral("API root (repeat in failover order)."),
                               QStringLiteral("url"));
  const QCommandLineOption backup(QStringLiteral("backup-root"), QStringLiteral("Backup root (repeatable)."),
                                  QStringLiteral("url"));
  const QCommandLineOption staticRoot(QStringLiteral("static-root"), QStringLiteral("Static-resource host."),
                                      QStringLiteral("url"));
  const QCommandLineOption webRoot(QStringLiteral("web-root"), QStringLiteral("Web host."), QStringLiteral("url"));
  const QCommandLineOption probe(QStringLiteral("probe-url"), QStringLiteral("Outside site probed when offline."),
                                 QStringLiteral("url"));
  parser.addOptions({api, backup, staticRoot, webRoot, probe});
  parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Files to import."), QStringLiteral("[files...]"));
  // QCommandLineParser::parse() reports an unknown option or a missing value by returning false,
  // where process() would end the program.
  if (!parser.parse(arguments)) return parser.errorText();

  LaunchOptions o = defaults();
  QString error;
  auto roots = [&](const QCommandLineOption& option, QStringList& target, bool root) {
    const QStringList values = parser.values(option);
    if (values.isEmpty()) return;
    // Given values replace the defaults rather than adding to them: two --api-root options leave
    // exactly those two, in that order. An absent option has already returned above.
    target.clear();
    for (const QString& v : values) {
      const auto checked = checkedRoot(v, root);
      if (!checked) {
        // The first malformed address is the one reported. The calls after it still run, but the
        // partly filled options are dropped once the error is seen.
        if (error.isEmpty()) error = QStringLiteral("malformed address for --%1: %2").arg(option.names().first(), v);
        return;
      }
      target << *checked;
    }
  };
  auto single = [&](const QCommandLineOption& option, QString& target, bool root) {
    QStringList list;
    roots(option, list, root);
    // When the option is repeated the last value wins, yet the earlier ones are checked too, so
    // one malformed value fails the whole parse.
    if (!list.isEmpty()) target = list.last();
  };
  roots(api, o.apiRoots, true);
  roots(backup, o.backupRoots, true);
  single(staticRoot, o.staticRoot, true);
  single(webRoot, o.webRoot, true);
  single(probe, o.probeUrl, false);
  if (!error.isEmpty()) return error;
  o.files = parser.positionalArguments();
  return o;
}

const LaunchOptions& LaunchOptions::current() { return currentOptions(); }

void LaunchOptions::setCurrent(const LaunchOptions& options) { currentOptions() = options; }
