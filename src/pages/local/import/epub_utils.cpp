/*
 * Opens an EPUB as a zip archive through libzip and lists the images of its pages in reading
 * order. EpubArchive indexes the entries by name once and reads them under limits on their number
 * and size. readEpubImages finds the package document, maps manifest ids to hrefs, follows the
 * spine through that map and collects the img elements of each page. Damaged entries, text that is
 * not UTF-8 and malformed XML raise EpubError, whereas images absent from the archive are left
 * out.
 */
#include "pages/local/import/epub_utils.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QUrl>
#include <QXmlStreamReader>

#include <zip.h>

struct EpubArchive::Impl {
  zip_t* zip = nullptr;
  QHash<QString, zip_uint64_t> index;  // full path inside the archive -> entry index
  QHash<QString, qint64> sizes;
};

EpubArchive::EpubArchive(const QString& path) : impl_(std::make_unique<Impl>()) {
  int error = 0;
  impl_->zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!impl_->zip) {
    zip_error_t reason;
    zip_error_init_with_code(&reason, error);
    // Copied before zip_error_fini, because the C string belongs to the error object.
    const QString text = QString::fromUtf8(zip_error_strerror(&reason));
    zip_error_fini(&reason);
    throw EpubError(QStringLiteral("not a readable EPUB archive: ") + text);
  }
  const zip_int64_t count = zip_get_num_entries(impl_->zip, 0);
  if (count < 0 || count > kMaxEntries) throw EpubError(QStringLiteral("the archive holds too many entries"));
  qint64 total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    // An entry without a name or status stays out of the index, so contains is false for it.
    if (zip_stat_index(impl_->zip, zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)) continue;
    // An entry of unknown size counts as 0, so read rejects it as soon as it yields a byte.
    const qint64 size = (stat.valid & ZIP_STAT_SIZE) ? qint64(stat.size) : 0;
    total += size;
    if (total > kMaxTotalSize) throw EpubError(QStringLiteral("the archive expands beyond its limit"));
    const QString name = QString::fromUtf8(stat.name);
    // For a repeated name the last entry wins, in both tables alike.
    impl_->index.insert(name, zip_uint64_t(i));
    impl_->sizes.insert(name, size);
  }
}

EpubArchive::~EpubArchive() {
  // Closes the archive without writing anything back.
  if (impl_->zip) zip_discard(impl_->zip);
}

bool EpubArchive::contains(const QString& entry) const { return impl_->index.contains(entry); }

// An absent entry gives 0, just like an empty one; contains tells them apart.
qint64 EpubArchive::sizeOf(const QString& entry) const { return impl_->sizes.value(entry, 0); }

QByteArray EpubArchive::read(const QString& entry) const {
  const auto found = impl_->index.constFind(entry);
  if (found == impl_->index.constEnd()) throw EpubError(QStringLiteral("missing from the archive: ") + entry);
  const qint64 declared = impl_->sizes.value(entry);
  // Checked before the buffer is reserved, since the declared size decides how much memory is
  // asked for.
  if (declared > kMaxEntrySize) throw EpubError(QStringLiteral("entry too large: ") + entry);
  zip_file_t* file = zip_fopen_index(impl_->zip, *found, 0);
  if (!file) throw EpubError(QStringLiteral("cannot open entry ") + entry);
  QByteArray bytes;
  bytes.reserve(declared);
  char buffer[64 * 1024];
  for (;;) {
    const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
    if (n < 0) {
      zip_fclose(file);
      throw EpubError(QStringLiteral("damaged entry ") + entry);
    }
    if (n == 0) break;
    // The declared size is the archive's word only: what expands is counted too.
    if (bytes.size() + n > declared || bytes.size() + n > kMaxEntrySize) {
      zip_fclose(file);
      throw EpubError(QStringLiteral("entry expands beyond its size: ") + entry);
    }
    bytes.append(buffer, qsizetype(n));
  }
  if (zip_fclose(file) != 0) throw EpubError(QStringLiteral("damaged entry ") + entry);
  return bytes;
}

namespace {

// Strict UTF-8, then XML; EpubError for either fault.
QString strictUtf8(const QByteArray& bytes, const QString& entry) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder(bytes);
  // The bytes are decoded as the result becomes a QString, so the error state means something only
  // after that.
  if (decoder.hasError()) throw EpubError(QStringLiteral("not UTF-8: ") + entry);
  return text;
}

// The reader's atEnd is also true after a parse error, so callers run this after their loop to
// tell a broken document from a finished one.
void failOn(const QXmlStreamReader& xml, const QString& entry) {
  if (xml.hasError()) throw EpubError(QStringLiteral("malformed XML in %1: %2").arg(entry, xml.errorString()));
}

// The entry named by the first "rootfile" of META-INF/container.xml; "" when
// there is none.
QString rootFileOf(const EpubArchive& archive) {
  const QString container = QStringLiteral("META-INF/container.xml");
  if (!archive.contains(container)) return {};
  QXmlStreamReader xml(strictUtf8(archive.read(container), container));
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("rootfile")) continue;
    // Returns at the first match, so the rest of the document is not parsed or checked.
    return xml.attributes().value(QStringLiteral("full-path")).toString();
  }
  failOn(xml, container);
  return {};
}

// An archive path resolved against the entry `base` as a relative reference; ""
// for a reference that names another scheme or host.
QString resolvedAgainst(const QString& base, const QString& reference) {
  const QUrl url(reference);
  if (!url.scheme().isEmpty() || !url.host().isEmpty()) return {};
  // From "a/text/p.xhtml", "../img/x%201.png" becomes "a/img/x 1.png". Taking the path alone drops
  // a fragment or query, and decoding it matches the plain names in the index.
  return QUrl(base).resolved(url).path(QUrl::FullyDecoded);
}

}  // namespace

// A vol.opf at the archive's root wins without container.xml being read. Otherwise the entry named
// there must exist, or the result is empty.
QString EpubUtils::packageDocument(const EpubArchive& archive) {
  const QString root = QStringLiteral("vol.opf");
  if (archive.contains(root)) return root;
  const QString named = rootFileOf(archive);
  return archive.contains(named) ? named : QString();
}

QList<QString> EpubUtils::readEpubImages(const EpubArchive& archive, const std::function<void()>& checkpoint) {
  const QString package = packageDocument(archive);
  if (package.isEmpty()) return {};

  QHash<QString, QString> manifest;
  QStringList spine;
  {
    QXmlStreamReader xml(strictUtf8(archive.read(package), package));
    // A depth of -1 means outside that element. With the root at depth 1 and manifest at 2, only
    // elements at depth 3 are taken as its items, whatever their name; deeper ones are not.
    int depth = 0, manifestDepth = -1, spineDepth = -1;
    bool manifestSeen = false, spineSeen = false;
    while (!xml.atEnd()) {
      const auto token = xml.readNext();
      if (token == QXmlStreamReader::StartElement) {
        ++depth;
        const QString name = xml.qualifiedName().toString();
        if (depth == manifestDepth + 1 && manifestDepth >= 0) {
          const auto attributes = xml.attributes();
          if (attributes.hasAttribute(QStringLiteral("id")))
            manifest.insert(attributes.value(QStringLiteral("id")).toString(),
                            attributes.value(QStringLiteral("href")).toString());
        } else if (depth == spineDepth + 1 && spineDepth >= 0) {
          spine << xml.attributes().value(QStringLiteral("idref")).toString();
        } else if (name == QLatin1String("manifest") && !manifestSeen) {
          manifestSeen = true;
          manifestDepth = depth;
        } else if (name == QLatin1String("spine") && !spineSeen) {
          spineSeen = true;
          spineDepth = depth;
        }
      } else if (token == QXmlStreamReader::EndElement) {
        // Compared before the decrement, while depth is still that of the closing element.
        if (depth == manifestDepth) manifestDepth = -1;
        if (depth == spineDepth) spineDepth = -1;
        --depth;
      }
    }
    failOn(xml, package);
  }

  QList<QString> images;
  for (const QString& idref : std::as_const(spine)) {
    // Runs before each spine item, so a caller that throws from it stops the listing between
    // pages.
    if (checkpoint) checkpoint();
    const auto href = manifest.constFind(idref);
    if (href == manifest.constEnd() || href->isEmpty()) continue;
    // Manifest hrefs are relative to the package document's folder.
    const QString pageDocument = resolvedAgainst(package, *href);
    if (pageDocument.isEmpty()) continue;
    // A page the archive lacks makes read throw and ends the whole listing, unlike an unknown
    // idref, which is skipped above.
    QXmlStreamReader xml(strictUtf8(archive.read(pageDocument), pageDocument));
    while (!xml.atEnd()) {
      if (xml.readNext() != QXmlStreamReader::StartElement) continue;
      if (xml.qualifiedName() != QLatin1String("img")) continue;
      const auto attributes = xml.attributes();
      if (!attributes.hasAttribute(QStringLiteral("src"))) continue;
      // Image paths are relative to the page they stand in, not to the package document.
      const QString resolved = resolvedAgainst(pageDocument, attributes.value(QStringLiteral("src")).toString());
      // An image used twice is listed twice, as the list follows the pages.
      if (!resolved.isEmpty() && archive.contains(resolved)) images << resolved;
    }
    failOn(xml, pageDocument);
  }
  return images;
}
