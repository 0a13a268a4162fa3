#pragma once
// Steps that the reading and listening flows share.

#include "common/extension/sliding_sheet.h"
#include "common/services/details_service.h"
#include "common/widgets/open_container_wrapper.h"
#include "platform/animation_controller.h"
#include "support/async.h"
#include "support/flow/person.h"

namespace flow {

// Every sheet has come to rest, open or closed.
inline ::testing::AssertionResult sheetsAtRest(Person& me) {
  return me.waitUntil(
      [&me] {
        for (SlidingSheet* sheet : me.window()->findChildren<SlidingSheet*>())
          if (sheet->animation()->isAnimating()) return false;
        return true;
      },
      "the sheets at rest");
}

// From the home tab: the book's card is on screen, and the book opens as its details
// page's read button opens it (the details page itself is left out while it logs Qt's
// nested-painter warnings: its bar fades through a graphics effect).
inline ::testing::AssertionResult openBookFromHome(Person& me, const QString& title) {
  OpenContainerWrapper* card = nullptr;
  ::testing::AssertionResult step = me.waitUntil(
      [&] {
        for (OpenContainerWrapper* c : me.window()->findChildren<OpenContainerWrapper*>())
          if (c->card().title == title && me.sees(c)) card = c;
        return card != nullptr;
      },
      QStringLiteral("the card of ") + title);
  if (!step) return step;
  const std::optional<BookDetailResponse> book =
      testing_support::await(DetailsService::to().getBookPriorityCache(card->card().bookId));
  if (!book) return ::testing::AssertionFailure() << "the book does not load";
  DetailsService::to().jumpToReading(*book, ReadingJump{.chapterIndex = 0});
  return step;
}

// A book that no home list shows (found by search in the client), opened as its details
// page's read button opens it, at its first chapter.
inline ::testing::AssertionResult openBook(Person& me, const QString& bookId) {
  const std::optional<BookDetailResponse> book =
      testing_support::await(DetailsService::to().getBookPriorityCache(bookId));
  if (!book) return ::testing::AssertionFailure() << "the book " << bookId.toStdString() << " does not load";
  DetailsService::to().jumpToReading(*book, ReadingJump{.chapterIndex = 0});
  return me.waitUntil([&me] { return me.routeOnTop() != QStringLiteral("/application"); }, "a reader opened");
}

}  // namespace flow
