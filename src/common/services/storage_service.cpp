/*
 * Keeps the preferences as one JSON object in memory: getters look a key up and check its type,
 * while setters change the object and answer a shared Write. Changes made before the next flush
 * share that Write; flush dumps the whole object to the file, then resumes the coroutines waiting
 * on it. It runs from a single-shot timer, at quit, in the destructor, and directly when the token
 * is stored or the token or profile removed. init must have set the instance before to is called.
 */
#include "common/services/storage_service.h"

#include "common/services/preferences_file.h"
#include "platform/clock.h"
#include "platform/logger.h"
#include "platform/secret_protector.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTimer>

#include <coroutine>

#include <nlohmann/json.hpp>

namespace {

QPointer<StorageService> g_instance;

std::string storedKeyOf(const QString& key) { return key.toStdString(); }

void logWrongType(const QString& key, const char* expected) {
  logger().error(
      QStringLiteral("preferences: value of %1 is not %2; reading the default").arg(key, QLatin1String(expected)));
}

}  // namespace

// One file write and the coroutines waiting for its outcome. They are resumed as
// soon as the write is done, inside the flush, so that none is left waiting for
// an event loop that may already have stopped (a flush at quit).
struct StorageService::Write {
  std::optional<bool> result;
  std::vector<std::coroutine_handle<>> waiting;

  void finish(bool ok) {
    result = ok;
    for (std::coroutine_handle<> h : std::exchange(waiting, {})) h.resume();
  }
  static WriteRef done(bool ok) {
    auto w = std::make_shared<Write>();
    w->result = ok;
    return w;
  }
};

// Takes the reference by value, so the coroutine keeps the Write alive after flush has let go of
// it, even while the service is being destroyed.
QCoro::Task<bool> StorageService::awaitWrite(WriteRef write) {
  struct Awaiter {
    WriteRef w;
    bool await_ready() const noexcept { return w->result.has_value(); }
    void await_suspend(std::coroutine_handle<> h) { w->waiting.push_back(h); }
    bool await_resume() const noexcept { return *w->result; }
  };
  // A named awaiter: GCC 12 destroys an awaiter temporary inside co_return twice.
  Awaiter awaiter{write};
  const bool ok = co_await awaiter;
  co_return ok;
}

struct StorageService::State {
  std::unique_ptr<PreferencesFile> file;
  std::unique_ptr<platform::SecretProtector> protector;
  nlohmann::json values = nlohmann::json::object();
  // Stays true after a failed write although pending is cleared by then, so flush tests this flag
  // and not pending.
  bool dirty = false;
  // The write that will carry the changes made since the last one began.
  WriteRef pending;
  QTimer timer;
};

StorageService::StorageService(const QString& folder, QObject* parent)
    : StorageService(std::make_unique<PreferencesFile>(folder + QStringLiteral("/preferences.json")),
                     platform::SecretProtector::create(folder), parent) {}

StorageService::StorageService(std::unique_ptr<PreferencesFile> file,
                               std::unique_ptr<platform::SecretProtector> protector, QObject* parent)
    : QObject(parent), d(std::make_unique<State>()) {
  d->file = std::move(file);
  d->protector = std::move(protector);
  d->values = d->file->load();
  d->timer.setSingleShot(true);
  connect(&d->timer, &QTimer::timeout, this, &StorageService::flush);
  // The timer needs a running event loop, so changes still waiting at quit are written from this
  // signal.
  if (auto* app = QCoreApplication::instance())
    connect(app, &QCoreApplication::aboutToQuit, this, &StorageService::flush);
}

StorageService::~StorageService() {
  platform::Services::withdraw<TextPreferences>(*this);
  flush();
  // flush has already answered the write it carried, even a failed one. A Write found here was
  // begun by a coroutine resumed during that flush, and no later flush will carry it.
  if (d->pending) std::exchange(d->pending, {})->finish(false);  // the last write failed
}

QCoro::Task<StorageService*> StorageService::init() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  // Set before the first suspension, so to already works while the key is being opened.
  g_instance = new StorageService(folder, QCoreApplication::instance());
  platform::Services::expose<TextPreferences>(*g_instance);
  // The token's key, from the desktop keyring where one answers, before anyone reads
  // the token. Without a stored token nothing needs it yet: a sign-in finds it then.
  if (g_instance->containsKey(QLatin1String(StorageKeys::kUserToken))) co_await g_instance->d->protector->open();
  co_return g_instance.data();
}

StorageService& StorageService::to() {
  Q_ASSERT_X(g_instance, "StorageService::to", "init has not run");
  return *g_instance;
}

// The pointer leads into the live object: use it before the next put or erase. A stored JSON null
// counts as found.
const nlohmann::json* StorageService::find(const QString& key) const {
  const auto it = d->values.find(storedKeyOf(key));
  return it == d->values.end() ? nullptr : &*it;
}

StorageService::WriteRef StorageService::pendingWrite() {
  if (!d->pending) d->pending = std::make_shared<Write>();
  d->dirty = true;
  scheduleFlush(kFlushDelayMs);
  return d->pending;
}

StorageService::WriteRef StorageService::put(const QString& key, nlohmann::json value) {
  const std::string name = storedKeyOf(key);
  const auto it = d->values.find(name);
  // An equal value needs no write of its own, but may itself still be waiting for one: setting
  // true twice before a flush hands both callers the same Write, so both learn its outcome.
  if (it != d->values.end() && *it == value) return d->pending ? d->pending : Write::done(true);
  d->values[name] = std::move(value);
  return pendingWrite();
}

StorageService::WriteRef StorageService::erase(const QString& key) {
  if (d->values.erase(storedKeyOf(key)) == 0) return d->pending ? d->pending : Write::done(true);
  return pendingWrite();
}

void StorageService::scheduleFlush(qint64 delayMs) {
  // A deadline, not a debounce: steady writes still reach the file every delay.
  if (!d->timer.isActive()) d->timer.start(platform::Clock::timerMs(delayMs));
}

bool StorageService::flush() {
  if (!d->dirty) return true;
  // Stopped first, since scheduleFlush ignores a running timer and the retry delay below would not
  // be applied.
  d->timer.stop();
  // Invalid UTF-8 is written as replacement characters, where the default handler would throw. The
  // -1 keeps the text on one line.
  const std::string text = d->values.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  const bool ok = d->file->write(QByteArray::fromStdString(text));
  if (ok) {
    // Cleared before the waiters resume: a setter they call marks the object dirty again, and
    // clearing later would lose that change.
    d->dirty = false;
  } else {
    // Memory keeps the values for the retry; the waiters of this write learn it failed.
    logger().error(QStringLiteral("preferences: cannot write %1; trying again later").arg(d->file->path()));
    scheduleFlush(kRetryDelayMs);
  }
  // Detached before finish, so a setter called by a resumed coroutine starts a new Write instead
  // of joining this answered one.
  if (d->pending) std::exchange(d->pending, {})->finish(ok);
  return ok;
}

QString StorageService::getString(const QString& key) const {
  const nlohmann::json* v = find(key);
  if (!v) return {};
  if (!v->is_string()) {
    logWrongType(key, "a text");
    return {};
  }
  return QString::fromStdString(v->get_ref<const std::string&>());
}

// Not a coroutine itself: memory has changed when it returns, even if the task is never awaited.
QCoro::Task<bool> StorageService::setString(const QString& key, const QString& value) {
  return awaitWrite(put(key, value.toStdString()));
}

bool StorageService::getBool(const QString& key) const {
  const nlohmann::json* v = find(key);
  if (!v) return false;
  if (!v->is_boolean()) {
    logWrongType(key, "a boolean");
    return false;
  }
  return v->get<bool>();
}

QCoro::Task<bool> StorageService::setBool(const QString& key, bool value) { return awaitWrite(put(key, value)); }

QStringList StorageService::getList(const QString& key) const {
  const nlohmann::json* v = find(key);
  if (!v) return {};
  if (!v->is_array()) {
    logWrongType(key, "a list of texts");
    return {};
  }
  QStringList list;
  list.reserve(static_cast<qsizetype>(v->size()));
  for (const nlohmann::json& item : *v) list << QString::fromStdString(item.get_ref<const std::string&>());
  return list;
}

QCoro::Task<bool> StorageService::setList(const QString& key, const QStringList& value) {
  nlohmann::json list = nlohmann::json::array();
  for (const QString& item : value) list.push_back(item.toStdString());
  return awaitWrite(put(key, std::move(list)));
}

bool StorageService::containsKey(const QString& key) const { return find(key) != nullptr; }

QCoro::Task<bool> StorageService::remove(const QString& key) {
  // Taken before the flush, which clears pending; after a flush the await finds the result already
  // set.
  WriteRef write = erase(key);
  // Signing out is rare and awaited; it reaches the file at once.
  if (key == QLatin1String(StorageKeys::kUserToken) || key == QLatin1String(StorageKeys::kUserProfile)) flush();
  return awaitWrite(write);
}

// Widened so that the value stays positive: opaque black, 0xFF000000, is stored as 4278190080.
void StorageService::saveColor(const QString& key, const QColor& color) { put(key, static_cast<qint64>(color.rgba())); }

std::optional<QColor> StorageService::loadColor(const QString& key) const {
  const nlohmann::json* v = find(key);
  if (!v) return std::nullopt;
  if (!v->is_number_integer()) {
    logWrongType(key, "an integer");
    return std::nullopt;
  }
  // The mask keeps the low 32 bits, so a negative integer also maps to a colour: -16777216 gives
  // 0xFF000000.
  return QColor::fromRgba(static_cast<QRgb>(v->get<qint64>() & 0xFFFFFFFF));
}

QString StorageService::getStringPrefix(const QString& bookId) const {
  return getString(QLatin1String(StorageKeys::kCurrentChapterOfBook) + bookId);
}

QCoro::Task<bool> StorageService::setStringPrefix(const QString& bookId, const QString& chapterId) {
  return setString(QLatin1String(StorageKeys::kCurrentChapterOfBook) + bookId, chapterId);
}

double StorageService::getDobulePrefix(const QString& progressKey) const {
  const QString key = QLatin1String(StorageKeys::kChapterOfPositionProcess) + progressKey;
  const nlohmann::json* v = find(key);
  if (!v) return 0;
  if (!v->is_number()) {
    logWrongType(key, "a number");
    return 0;
  }
  return v->get<double>();
}

QCoro::Task<bool> StorageService::setDobulePrefix(const QString& progressKey, double value) {
  return awaitWrite(put(QLatin1String(StorageKeys::kChapterOfPositionProcess) + progressKey, value));
}

QString StorageService::getToken() const {
  const QString stored = getString(QLatin1String(StorageKeys::kUserToken));
  if (stored.isEmpty()) return {};
  // Strict decoding: a character outside the base64 alphabet makes the token read as empty, where
  // the default would skip that character.
  const auto decoded = QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return {};
  const std::optional<QByteArray> plain = d->protector->unprotect(*decoded);
  if (!plain) {
    logger().error(QStringLiteral("preferences: the stored sign-in token cannot be unprotected; signed out"));
    return {};
  }
  return QString::fromUtf8(*plain);
}

QCoro::Task<bool> StorageService::setToken(QString token) {
  QPointer<StorageService> self(this);
  const std::optional<QByteArray> sealed = co_await d->protector->protect(token.toUtf8());
  // Protecting may suspend, and the service may be gone on return; no member is touched before
  // this check.
  if (!self) co_return false;
  if (!sealed) {
    logger().error(QStringLiteral("preferences: the sign-in token cannot be protected; it is not stored"));
    co_return false;
  }
  // Signing in and out is rare and must survive a crash right after it.
  WriteRef write = put(QLatin1String(StorageKeys::kUserToken), QString::fromLatin1(sealed->toBase64()).toStdString());
  flush();
  co_return co_await awaitWrite(write);
}
