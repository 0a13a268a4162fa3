// Where the sign-in token's key lives, on real session buses of the cases' own: the
// desktop keyring (Debian's gnome-keyring daemon, unlocked) where one answers, the
// 0600 key file where none does, and a key file that moves into the keyring once one
// answers. Each start of the store is a process of its own, as each start of the
// client is; `secret-tool` reads what the keyring holds, as a user's tools would.

#include "token_store_program.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <csignal>
#include <memory>
#include <string_view>

namespace {

// Generous bounds that only end a case that would otherwise hang.
constexpr int kProgramMs = 60'000;
// The store's clock: slowed where a keyring answers, so that a loaded machine never
// makes the keyring's answer late (its time-out comes after 12 s); sped up where it
// never answers (after 0.75 s).
constexpr char kAnswering[] = "0.25";
constexpr char kSilent[] = "4";
constexpr int kSilentStartMs = 15'000;

// One profile: a home of its own, and what the store and the keyring keep there.
struct Profile {
  QTemporaryDir home;
  QString dataHome() const { return home.path() + QStringLiteral("/.local/share"); }
  QString runtimeDir() const { return home.path() + QStringLiteral("/run"); }
  QString keyFile() const { return dataHome() + QStringLiteral("/orvelle/orvelle/secret.key"); }
  QString preferences() const { return dataHome() + QStringLiteral("/orvelle/orvelle/preferences.json"); }

  Profile() {
    QDir().mkpath(runtimeDir());
    QFile::setPermissions(runtimeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }

  // The environment of a program of this profile talking to the bus at `bus`.
  QProcessEnvironment environment(const QString& bus) const {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("HOME", home.path());
    e.insert("XDG_DATA_HOME", dataHome());
    e.insert("XDG_CONFIG_HOME", home.path() + "/.config");
    e.insert("XDG_CACHE_HOME", home.path() + "/.cache");
    e.insert("XDG_RUNTIME_DIR", runtimeDir());
    e.insert("DBUS_SESSION_BUS_ADDRESS", bus);
    // No display: nothing may ask a person for a password.
    e.remove("DISPLAY");
    e.remove("WAYLAND_DISPLAY");
    return e;
  }

  QString storedToken() const {
    QFile file(preferences());
    if (!file.open(QIODevice::ReadOnly)) return {};
    const auto values = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    if (!values.is_object() || !values.contains("user_token")) return {};
    return QString::fromStdString(values["user_token"].get<std::string>());
  }
};

struct Run {
  int code = -1;
  QString out;
};

Run runProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
               int boundMs = kProgramMs) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.start(program, arguments);
  if (!process.waitForFinished(boundMs)) {
    process.kill();
    process.waitForFinished();
    ADD_FAILURE() << program.toStdString() << " did not end";
    return {};
  }
  const QByteArray errors = process.readAllStandardError();
  if (process.exitCode() != 0 && !errors.isEmpty()) std::fprintf(stderr, "%s", errors.constData());
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()).trimmed()};
}

// A start of the client's store that seals `token`, or opens the stored one. Where the
// keyring never answers, the start must end well before the bus's own 25 s time-out.
Run store(const Profile& profile, const QString& bus, const QStringList& arguments, const char* scale = kAnswering) {
  const bool silent = std::string_view(scale) == kSilent;
  return runProgram(QStringLiteral(ORVELLE_TOKEN_STORE_PROGRAM),
                    QStringList{QStringLiteral("--clock-scale"), QString::fromLatin1(scale)} + arguments,
                    profile.environment(bus), silent ? kSilentStartMs : kProgramMs);
}

// A session bus of the case's own (dbus-run-session) on which nothing is started on
// demand: what answers on it is what the case starts. It ends with the object.
class PrivateBus {
 public:
  explicit PrivateBus(const Profile& profile) {
    const QString config = profile.home.path() + QStringLiteral("/bus.conf");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
    file.close();
    session_.setProcessEnvironment(profile.environment(QString()));
    // The session lasts while its one program, cat, reads its input: until the object ends.
    session_.start(QStringLiteral("dbus-run-session"),
                   {QStringLiteral("--config-file=") + config, QStringLiteral("--"), QStringLiteral("sh"),
                    QStringLiteral("-c"), QStringLiteral("echo \"$DBUS_SESSION_BUS_ADDRESS\"; exec cat")});
    while (!session_.canReadLine() && session_.waitForReadyRead(kProgramMs)) {
    }
    address_ = QString::fromUtf8(session_.readLine()).trimmed();
  }
  ~PrivateBus() {
    session_.closeWriteChannel();
    if (!session_.waitForFinished(kProgramMs)) {
      session_.kill();
      session_.waitForFinished();
    }
  }
  const QString& address() const { return address_; }

 private:
  QProcess session_;
  QString address_;
};

// Debian's keyring daemon on `bus`, its login keyring unlocked with a password, as a
// desktop session starts it.
class KeyringDaemon {
 public:
  KeyringDaemon(const Profile& profile, const QString& bus) : environment_(profile.environment(bus)) {
    daemon_.setProcessEnvironment(environment_);
    daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    daemon_.start(QStringLiteral("gnome-keyring-daemon"),
                  {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    // Written at once: the waits below serve other processes' channels only.
    daemon_.waitForStarted(kProgramMs);
    daemon_.write("keyring password");
    daemon_.waitForBytesWritten(kProgramMs);
    daemon_.closeWriteChannel();
  }
  ~KeyringDaemon() {
    if (daemon_.state() == QProcess::NotRunning) return;
    ::kill(pid_t(daemon_.processId()), SIGCONT);
    daemon_.kill();
    daemon_.waitForFinished();
  }

  // True once the keyring owns its name on the bus.
  bool ready() {
    return runProgram(QStringLiteral("gdbus"),
                      {QStringLiteral("wait"), QStringLiteral("--session"), QStringLiteral("--timeout"),
                       QStringLiteral("60"), QStringLiteral("org.freedesktop.secrets")},
                      environment_)
               .code == 0;
  }
  // Stops the daemon where it stands: it keeps its name but answers nothing.
  void freeze() { ::kill(pid_t(daemon_.processId()), SIGSTOP); }

  // The key the keyring holds for `keyFile`'s profile, as secret-tool prints it; "" when none.
  QString keyFor(const QString& keyFile) const {
    return runProgram(QStringLiteral("secret-tool"),
                      {QStringLiteral("lookup"), QStringLiteral("server"), QStringLiteral("orvelle"),
                       QStringLiteral("user"), keyFile},
                      environment_)
        .out;
  }

 private:
  QProcessEnvironment environment_;
  QProcess daemon_;
};

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool isPrivateKeyFile(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0777) == 0600 &&
         st.st_size == 32;
}

}  // namespace

TEST(TokenKeyring, KeepsTheKeyInTheKeyringWhereOneAnswers) {
  Profile profile;
  PrivateBus bus(profile);
  ASSERT_FALSE(bus.address().isEmpty());
  KeyringDaemon keyring(profile, bus.address());
  ASSERT_TRUE(keyring.ready());

  EXPECT_EQ(store(profile, bus.address(), {"seal", "tk-keyring"}).out, "sealed");
  EXPECT_FALSE(QFileInfo::exists(profile.keyFile())) << "no key file beside a keyring that answers";
  const QByteArray key = QByteArray::fromBase64(keyring.keyFor(profile.keyFile()).toLatin1());
  EXPECT_EQ(key.size(), 32) << "the keyring holds the profile's key";
  EXPECT_FALSE(profile.storedToken().isEmpty());
  EXPECT_FALSE(profile.storedToken().contains("tk-keyring"));

  EXPECT_EQ(store(profile, bus.address(), {"open"}).out, "token=tk-keyring") << "the next start reads the key back";
}

TEST(TokenKeyring, FallsBackToThePrivateKeyFileWhereNoKeyringAnswers) {
  enum class Bus { none, empty, frozenKeyring };
  const struct {
    const char* name;
    Bus bus;
  } cases[] = {
      {"no session bus", Bus::none},
      {"a bus without a keyring", Bus::empty},
      // Asked, it never answers: the store waits no longer than its bound.
      {"a keyring that does not answer", Bus::frozenKeyring},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Profile profile;
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<KeyringDaemon> keyring;
    QString address = QStringLiteral("unix:path=") + profile.home.path() + QStringLiteral("/no-bus");
    if (c.bus != Bus::none) {
      bus = std::make_unique<PrivateBus>(profile);
      ASSERT_FALSE(bus->address().isEmpty());
      address = bus->address();
    }
    if (c.bus == Bus::frozenKeyring) {
      keyring = std::make_unique<KeyringDaemon>(profile, address);
      ASSERT_TRUE(keyring->ready());
      keyring->freeze();
    }

    const char* scale = c.bus == Bus::frozenKeyring ? kSilent : kAnswering;
    EXPECT_EQ(store(profile, address, {"seal", "tk-file"}, scale).out, "sealed");
    EXPECT_TRUE(isPrivateKeyFile(profile.keyFile())) << "the key file, readable by its owner only";
    EXPECT_FALSE(profile.storedToken().contains("tk-file"));
    EXPECT_EQ(store(profile, address, {"open"}, scale).out, "token=tk-file");
  }
}

TEST(TokenKeyring, AKeyFileMovesIntoTheKeyringOnTheNextStartAndTheTokenStillOpens) {
  Profile profile;
  PrivateBus bus(profile);
  ASSERT_FALSE(bus.address().isEmpty());
  // Sealed where no keyring answered: under the key file.
  ASSERT_EQ(store(profile, bus.address(), {"seal", "tk-moved"}).out, "sealed");
  ASSERT_TRUE(isPrivateKeyFile(profile.keyFile()));
  const QByteArray fileKey = fileBytes(profile.keyFile());
  const QString sealed = profile.storedToken();

  KeyringDaemon keyring(profile, bus.address());
  ASSERT_TRUE(keyring.ready());
  EXPECT_EQ(store(profile, bus.address(), {"open"}).out, "token=tk-moved");
  EXPECT_EQ(QByteArray::fromBase64(keyring.keyFor(profile.keyFile()).toLatin1()), fileKey)
      << "the keyring holds the file's key";
  EXPECT_FALSE(QFileInfo::exists(profile.keyFile())) << "the key file goes once the keyring holds its key";
  EXPECT_EQ(profile.storedToken(), sealed) << "the sealed token itself is not touched";

  EXPECT_EQ(store(profile, bus.address(), {"open"}).out, "token=tk-moved") << "and opens from the keyring after";
  EXPECT_EQ(store(profile, bus.address(), {"seal", "tk-next"}).out, "sealed");
  EXPECT_FALSE(QFileInfo::exists(profile.keyFile()));
  EXPECT_EQ(store(profile, bus.address(), {"open"}).out, "token=tk-next");
}
