/*
 * Pure decisions for the download bar, without state. offer() totals the locked chapters and
 * settles on an action, which label() turns into the button's text and payment() into the kind of
 * purchase.
 */
#include "pages/download/download_bar_rules.h"

#include "data/entities/book_detail.h"
#include "data/entities/book_status.h"

DownloadBarRules::Offer DownloadBarRules::offer(const QList<ChapterInfo>& chosen, const BookDetailResponse& book,
                                                bool signedIn, bool vip, qint64 balance) {
  Offer offer;
  qint64 sum = 0;
  for (const ChapterInfo& chapter : chosen) {
    if (!isLocked(chapter.lockIconStatus)) continue;
    ++offer.locked;
    // A chapter without a price adds 0 but still counts as locked.
    sum += (vip ? chapter.vipPrice : chapter.price).value_or(0);
  }
  // Nothing to buy: the default offer stands, a download without a price.
  if (offer.locked == 0) return offer;
  if (!signedIn) {
    offer.action = Action::signIn;
    return offer;
  }
  const qint64 whole = (vip ? book.vipPrice : book.price).value_or(0);
  // Strictly less: for a finished book at 300, chapters worth 350 give the whole book, chapters
  // worth 300 are sold singly.
  const bool wholeBook = whole < sum && bookStatusOf(book.bookStatus) == BookStatus::finished;
  offer.price = wholeBook ? Price{Kind::wholeBook, whole} : Price{Kind::byChapter, sum};
  // A balance equal to the price is enough; on recharge the offer still carries the price.
  if (balance < offer.price->coins)
    offer.action = Action::recharge;
  else
    offer.action = wholeBook ? Action::buyBook : Action::buyChapters;
  return offer;
}

QString DownloadBarRules::label(Action action) {
  switch (action) {
    case Action::download:
      return QStringLiteral("下载");
    case Action::signIn:
      return QStringLiteral("登陆");
    case Action::recharge:
      return QStringLiteral("充值");
    case Action::buyBook:
      return QStringLiteral("按本购买");
    case Action::buyChapters:
      return QStringLiteral("按章购买");
  }
  return QString();
}

std::optional<PaymentType> DownloadBarRules::payment(Action action) {
  if (action == Action::buyBook) return PaymentType::book;
  if (action == Action::buyChapters) return PaymentType::chosenChapters;
  return std::nullopt;
}
