/*
 * Seals byte strings with AES-256-GCM under one random key and opens them again. open() looks for
 * that key: a key file wins over the keyring, and moves into it when the keyring answers.
 * protect() awaits open() and makes and stores a key if none was found. unprotect() cannot wait,
 * so it uses the key already in m_key or falls back to the file; with the key in the keyring,
 * open() must have ended first.
 */
#include "platform/linux/aes_gcm_protector.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

// Sealed form: version, nonce, cipher text, tag.
constexpr char kVersion = 1;

// Frees the context on every early return. Copying is deleted because two owners would free it
// twice; ctx may be null, so callers test it.
struct CipherContext {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
  CipherContext() = default;
  CipherContext(const CipherContext&) = delete;
  CipherContext& operator=(const CipherContext&) = delete;
};

const unsigned char* bytes(QByteArrayView v) { return reinterpret_cast<const unsigned char*>(v.data()); }
// The non-const data() detaches a shared array first, so writing through this pointer leaves other
// copies unchanged.
unsigned char* bytes(QByteArray& v) { return reinterpret_cast<unsigned char*>(v.data()); }

// write() may take only part of the data or be interrupted by a signal, so this goes on from
// `done` until all is written.
bool writeAll(int fd, const QByteArray& data) {
  qsizetype done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.constData() + done, static_cast<size_t>(data.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

}  // namespace

AesGcmProtector::AesGcmProtector(QString keyPath, std::unique_ptr<SecureKeyring> keyring)
    : m_keyPath(std::move(keyPath)), m_keyring(std::move(keyring)) {}

std::optional<QByteArray> AesGcmProtector::readKeyFile() const {
  const QByteArray path = QFile::encodeName(m_keyPath);
  // O_NOFOLLOW refuses a symbolic link as the last part of the path. The checks below use the
  // descriptor, so they judge the very file that is read.
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  std::optional<QByteArray> key;
  struct stat st {};
  // Any permission bit for group or others rejects the file: 0640 & 077 is 040, 0600 & 077 is 0.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 &&
      st.st_size == kKeyBytes) {
    QByteArray buffer(kKeyBytes, Qt::Uninitialized);
    qsizetype done = 0;
    while (done < buffer.size()) {
      const ssize_t n = ::read(fd, buffer.data() + done, static_cast<size_t>(buffer.size() - done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += n;
    }
    // A file that ended early gives no key rather than a partly filled one.
    if (done == buffer.size()) key = buffer;
  }
  ::close(fd);
  return key;
}

bool AesGcmProtector::writeKeyFile(const QByteArray& key) const {
  if (!QDir().mkpath(QFileInfo(m_keyPath).absolutePath())) return false;
  // Written beside and renamed over, so that a crash never leaves half a key.
  const QByteArray path = QFile::encodeName(m_keyPath);
  const QByteArray temporary = path + ".new";
  ::unlink(temporary.constData());
  // O_EXCL fails on an existing name, hence the unlink of a leftover before it. The mode is set at
  // creation, so the key is at no moment readable by others.
  const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  // Synced before the rename, so that the final name is not given to contents still on their way
  // to the disk.
  const bool written = writeAll(fd, key) && ::fsync(fd) == 0;
  ::close(fd);
  if (!written || ::rename(temporary.constData(), path.constData()) != 0) {
    ::unlink(temporary.constData());
    return false;
  }
  return true;
}

QCoro::Task<> AesGcmProtector::open() {
  if (m_opened) co_return;
  // Set before the first wait, so the keyring is read at most once per object.
  m_opened = true;
  const std::optional<QByteArray> fileKey = readKeyFile();
  if (!m_keyring) {
    m_key = fileKey;
    co_return;
  }
  const SecureKeyring::Read kept = co_await m_keyring->read(keyringName());
  // An absent entry counts as an answer too: protect() may then store a new key there.
  m_keyringAnswers = kept.status != SecureKeyring::Status::unavailable;
  if (fileKey) {
    // The file's key sealed the newest token: it takes the keyring's place, and
    // the file goes once the keyring holds it.
    m_key = fileKey;
    if (!m_keyringAnswers) co_return;
    // Equal when an earlier run stored the key but did not get to remove the file; no second write
    // is needed.
    bool held = kept.secret == *fileKey;
    if (!held) held = co_await m_keyring->write(keyringName(), *fileKey);
    if (held) ::unlink(QFile::encodeName(m_keyPath).constData());
    co_return;
  }
  // With no usable key m_key stays empty; a new one is made only when something is to be sealed.
  if (kept.status == SecureKeyring::Status::found && kept.secret.size() == kKeyBytes) m_key = kept.secret;
}

QCoro::Task<std::optional<QByteArray>> AesGcmProtector::protect(QByteArray plain) {
  co_await open();
  if (!m_key) {
    QByteArray made(kKeyBytes, Qt::Uninitialized);
    if (RAND_bytes(bytes(made), kKeyBytes) != 1) co_return std::nullopt;
    // The keyring where one answers; the file only where none does.
    bool stored = false;
    if (m_keyringAnswers) stored = co_await m_keyring->write(keyringName(), made);
    if (!stored) stored = writeKeyFile(made);
    if (!stored) co_return std::nullopt;
    // Set only once the key is stored, so nothing is sealed under a key that would be lost with
    // the process.
    m_key = made;
  }
  const QByteArray& key = *m_key;

  // GCM cipher text is as long as the plain text: 5 bytes of plain text give 1 + 12 + 5 + 16 = 34.
  QByteArray sealed(1 + kNonceBytes + plain.size() + kTagBytes, Qt::Uninitialized);
  sealed[0] = kVersion;
  unsigned char* nonce = bytes(sealed) + 1;
  unsigned char* out = nonce + kNonceBytes;
  // A new nonce for each seal: GCM loses its protection when one repeats under the same key.
  if (RAND_bytes(nonce, kNonceBytes) != 1) co_return std::nullopt;

  CipherContext c;
  int length = 0;
  // The first init only picks the cipher, since the nonce length has to be set before key and
  // nonce go in. The tag exists only after the final step.
  if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
      EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, bytes(QByteArrayView(key)), nonce) != 1 ||
      EVP_EncryptUpdate(c.ctx, out, &length, bytes(plain), static_cast<int>(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(c.ctx, out + length, &length) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes, out + plain.size()) != 1) {
    co_return std::nullopt;
  }
  co_return sealed;
}

std::optional<QByteArray> AesGcmProtector::unprotect(QByteArrayView sealed) {
  // The shortest valid form is 29 bytes, an empty plain text.
  if (sealed.size() < 1 + kNonceBytes + kTagBytes || sealed[0] != kVersion) return std::nullopt;
  // Not opened (a store made without its start): the key file alone.
  if (!m_opened && !m_key) m_key = readKeyFile();
  const std::optional<QByteArray>& key = m_key;
  if (!key) return std::nullopt;

  const unsigned char* nonce = bytes(sealed) + 1;
  const unsigned char* in = nonce + kNonceBytes;
  const qsizetype inLength = sealed.size() - 1 - kNonceBytes - kTagBytes;
  // A copy, because the control call takes a non-const pointer.
  QByteArray tag(reinterpret_cast<const char*>(in + inLength), kTagBytes);
  QByteArray plain(inLength, Qt::Uninitialized);

  CipherContext c;
  int length = 0;
  if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
      EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, bytes(QByteArrayView(*key)), nonce) != 1 ||
      EVP_DecryptUpdate(c.ctx, bytes(plain), &length, in, static_cast<int>(inLength)) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1 ||
      EVP_DecryptFinal_ex(c.ctx, bytes(plain) + length, &length) != 1) {
    return std::nullopt;  // the tag did not match: damaged, forged or another key
  }
  // Decryption fills `plain` before the tag is checked, so it is handed out only after the final
  // step succeeds.
  return plain;
}

// The key path also names the keyring entry, so another folder means another key.
std::unique_ptr<SecretProtector> SecretProtector::create(const QString& folder) {
  return std::make_unique<AesGcmProtector>(folder + QStringLiteral("/secret.key"),
                                           std::make_unique<SecureKeyring>(QStringLiteral("orvelle")));
}

}  // namespace platform
