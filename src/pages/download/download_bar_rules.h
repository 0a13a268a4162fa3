#pragma once
// What the download bar offers for the chosen chapters, apart from any widget:
// the one action that fits and the price of the locked chapters among them.

#include "data/entities/store_payment.h"

#include <QList>
#include <QString>

#include <optional>

struct BookDetailResponse;
struct ChapterInfo;

struct DownloadBarRules {
  enum class Action { download, signIn, recharge, buyBook, buyChapters };
  enum class Kind { none = -1, byChapter = 0, wholeBook = 1 };

  struct Price {
    Kind kind = Kind::none;
    qint64 coins = 0;
    friend bool operator==(const Price&, const Price&) = default;
  };

  struct Offer {
    Action action = Action::download;
    int locked = 0;  // chosen chapters that must be bought
    // Worked out only for a signed-in user who chose locked chapters.
    std::optional<Price> price;
    friend bool operator==(const Offer&, const Offer&) = default;
  };

  // `chosen`: the selected chapters. A finished book ("1") is sold whole when that costs
  // less than its chosen chapters; members pay member prices.
  static Offer offer(const QList<ChapterInfo>& chosen, const BookDetailResponse& book, bool signedIn, bool vip,
                     qint64 balance);

  static QString label(Action action);
  // What a purchase action pays for; none for the others.
  static std::optional<PaymentType> payment(Action action);
};
