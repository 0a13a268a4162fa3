/*
 * Provides a chapter's files, fetches a text from an address, and runs two aggregate queries over
 * the chapter table. loadRepository() looks for a finished chapter row first: if there is one, its
 * file rows become files under the chapter's folder, otherwise obtainingResources() asks the
 * service. Both ways give the same typed envelope, so callers need no separate case. The request
 * owner is taken before the first wait and made current again for the service call, which ties
 * that request to the caller's page.
 */
#include "data/repositories/chapter_repository.h"

#include "data/modle/local_chatper.h"
#include "data/modle/local_resources.h"
#include "data/net/http_util.h"
#include "data/net/request_owner.h"
#include "data/repositories/client_facts.h"
#include "data/service/database/database_service.h"
#include "platform/file_utils.h"

#include <QUrl>

namespace {
const QString kObtainingResources = QStringLiteral("portal/obtainingResources");

// The files of a chapter on disk, as the readers open them. The ids and file
// names came from the service: each must stay one segment inside the folder.
QList<ObtainingResourcesResponse> filesOnDisk(const LocalChatper& chapter, const std::vector<LocalResources>& rows) {
  QStringList segments;
  segments << chapter.bookId.value_or(QString()) << chapter.chapterId.value_or(QString());
  // The folder is the base path, then the book id, then the chapter id, for example /b/12/34.
  const QString dir = FileUtils::joinSegments(chapter.basePath.value_or(QString()), segments);
  QList<ObtainingResourcesResponse> files;
  files.reserve(static_cast<qsizetype>(rows.size()));
  for (const LocalResources& row : rows) {
    const QString name = row.fileName.value_or(QString());
    // One bad name fails the whole chapter, dropping the files gathered so far. A row without a
    // name is tested as an empty string.
    if (!FileUtils::isSafeSegment(name)) throw FileError(QStringLiteral("not a file name of ") + dir + ": " + name);
    files << row.convert2Remote(dir);
  }
  return files;
}
}  // namespace

QCoro::Task<ChapterFiles> ChapterRepository::loadRepository(QString bookId, QString chapterId) {
  // The database is read first: the request that may follow is sent for the caller's owner all the same.
  const RequestOwner owner = RequestOwner::current();
  // The status is part of the search, so a chapter whose row is not yet done goes to the service.
  LocalChatper which{.chapterId = chapterId, .bookId = bookId, .status = DownloadStatus::done};
  const std::optional<LocalChatper> chapter = co_await DatabaseService::selectOne(std::move(which));
  if (!chapter) {
    // A QCoro task runs at once up to its first wait, and obtainingResources() waits for nothing
    // before post(), so the request is sent while the owner is still current. A wait added ahead
    // of that post() would send it after run() has restored the previous owner.
    QCoro::Task<ChapterFiles> asking =
        owner.run([&] { return obtainingResources(std::move(bookId), std::move(chapterId)); });
    ChapterFiles remote = co_await std::move(asking);
    co_return remote;
  }
  LocalResources itsFiles{.chapterId = chapterId, .bookId = bookId};
  const std::vector<LocalResources> rows = co_await DatabaseService::selectList(std::move(itsFiles));
  // A finished chapter with no file rows still answers 200, with an empty list.
  co_return ChapterFiles{.code = 200, .message = QStringLiteral("success"), .data = filesOnDisk(*chapter, rows)};
}

QCoro::Task<std::string> ChapterRepository::fetchText(QString url) {
  // Nothing but the web: a file address would read the disk on the interface thread.
  const QString scheme = QUrl(url).scheme().toLower();
  // An address without a scheme has an empty one and is refused here, so a relative path such as
  // portal/x never reaches get().
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
    throw ChapterTextError("the text address is not http(s): " + url.toStdString());
  // A text answer is the text; a JSON one is the envelope whose data is the text.
  ResponseInfo answer = co_await HttpUtil::instance().get(url);
  // An absent code differs from 200 too, and shows as -1 in the message.
  if (answer.code != 200)
    throw ChapterTextError("the text address refused with code " + std::to_string(answer.code.value_or(-1)) + " (" +
                           answer.message.value_or(QString()).toStdString() + "): " + url.toStdString());
  if (!answer.data.is_string()) throw ChapterTextError("the text address answered no text: " + url.toStdString());
  // get_ref() refers to the string inside the JSON value, so the move takes the text out without
  // copying it; answer.data must not be read afterwards.
  std::string text = std::move(answer.data.get_ref<std::string&>());
  co_return text;
}

QCoro::Task<ChapterFiles> ChapterRepository::obtainingResources(QString bookId, QString chapterId) {
  // Changed in a local object, so thumbnail is turned off for this request.
  ScreenParamsVo screen = ScreenParamsVo::global();
  screen.thumbnail = false;
  const ObtainingResourcesRequest request{.bookId = std::move(bookId),
                                          .chapterId = std::move(chapterId),
                                          .autoPurchases = ClientFacts::find().autoPurchases() ? 1 : 0,
                                          .screenParamsVO = std::move(screen)};
  const ResponseInfo info = co_await HttpUtil::instance().post(kObtainingResources, request.toJson());
  // The code is not tested here: a refusal with absent data comes back as an empty list under its
  // own code, for the caller to check.
  QList<ObtainingResourcesResponse> files = answer::records<ObtainingResourcesResponse>(info, kObtainingResources);
  co_return answer::typed(info, std::move(files));
}

QCoro::Task<std::optional<DownlodBookViewModle>> ChapterRepository::sumDownloadCountAndSize(QString bookId) {
  std::vector<DbValue> args;
  args.emplace_back(std::move(bookId));
  QStringList counted;
  // The statuses go into the SQL text as plain numbers, so values 1 and 3 would give "in (1,3)";
  // the book id is bound to the question mark instead.
  for (DownloadStatus status : kCountedInBookSize) counted << QString::number(wireValue(status));
  const QString sql = QStringLiteral(
                          "SELECT SUM(size) AS size, COUNT(id) AS count FROM local_chapter WHERE book_id = ? "
                          "and status in (%1)")
                          .arg(counted.join(QLatin1Char(',')));
  const DbRows rows = co_await DatabaseService::rawQuery(sql.toStdString(), std::move(args));
  // An aggregate without GROUP BY gives one row even when no chapter matches, so fromDatabase()
  // then gets a count of 0 and a null size.
  if (rows.empty()) co_return std::nullopt;
  co_return DownlodBookViewModle::fromDatabase(rows.front());
}

QCoro::Task<std::optional<qint64>> ChapterRepository::findSortChapter(QString bookId) {
  std::vector<DbValue> args;
  args.emplace_back(std::move(bookId));
  const DbRows rows = co_await DatabaseService::rawQuery(
      "SELECT max(sort) AS sort FROM local_chapter WHERE book_id = ?", std::move(args));
  // max() over no chapters is likewise one row holding null, so such a book passes this check and
  // its null is read below.
  if (rows.empty()) co_return std::nullopt;
  co_return rows.front().integer("sort");
}
