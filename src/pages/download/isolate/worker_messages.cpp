#include "pages/download/isolate/worker_messages.h"

#include "pages/download/isolate/isolate_main.h"

QString requestIdOf(const LocalChatper& chapter) {
  if (!chapter.bookId || !chapter.chapterId) throw IsolateError(QStringLiteral("a chapter without its ids"));
  return *chapter.bookId + QLatin1Char('_') + *chapter.chapterId;
}

LocalChatper& chapterOf(AddCommand& command) {
  if (auto* download = std::get_if<DownloadAddCommand>(&command)) return download->localChatper;
  return std::get<ImportAddCommand>(command).chapter.localChatper;
}

const LocalChatper& chapterOf(const AddCommand& command) {
  if (const auto* download = std::get_if<DownloadAddCommand>(&command)) return download->localChatper;
  return std::get<ImportAddCommand>(command).chapter.localChatper;
}

QString requestIdOf(const AddCommand& command) { return requestIdOf(chapterOf(command)); }
