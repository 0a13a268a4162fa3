/*
 * Checks, from fixed tables, what the download bar offers for a set of chosen chapters and how
 * each action is labelled and paid for. The first test turns a row into chapter and book values,
 * asks DownloadBarRules::offer() and compares the whole Offer: action, number of locked chapters
 * and price. The second runs the same five actions through label() and payment(). The calls take
 * all their input as arguments, so the rows do not depend on one another.
 */
#include <gtest/gtest.h>

#include "data/entities/book_detail.h"
#include "pages/download/download_bar_rules.h"

namespace {
using Action = DownloadBarRules::Action;
using Kind = DownloadBarRules::Kind;
using Price = DownloadBarRules::Price;

// A chapter at 10 coins, 4 for members.
ChapterInfo chapter(ChapterLock lock) { return ChapterInfo{.price = 10, .vipPrice = 4, .lockIconStatus = lock}; }
}  // namespace

TEST(DownloadBarRules, ChosenLockedChaptersDecideTheActionAndThePrice) {
  struct Case {
    const char* what;
    QList<ChapterLock> chosen;
    QString bookStatus;  // "1" finished
    qint64 bookPrice;    // members pay half
    bool signedIn;
    bool vip;
    qint64 balance;
    DownloadBarRules::Offer offer;
  };
  constexpr ChapterLock L = ChapterLock::mustBeBought, B = ChapterLock::bought, N = ChapterLock::none;
  // The rows sit on the edges of the rules: a book at 18 beats two chapters at 2 x 10 = 20, a book
  // at 20 does not, and a balance of 20 buys what 19 cannot. Signed out, the locked count is still
  // 2 but there is no price.
  const Case cases[] = {
      {"nothing locked", {B, N}, "1", 5, true, false, 100, {Action::download, 0, std::nullopt}},
      {"nothing locked signed out", {B}, "1", 5, false, false, 0, {Action::download, 0, std::nullopt}},
      {"locked and signed out", {L, B, L}, "1", 5, false, false, 100, {Action::signIn, 2, std::nullopt}},
      {"by chapter", {L, L, B}, "0", 5, true, false, 100, {Action::buyChapters, 2, Price{Kind::byChapter, 20}}},
      {"the whole book costs less",
       {L, L},
       "1",
       18,
       true,
       false,
       100,
       {Action::buyBook, 2, Price{Kind::wholeBook, 18}}},
      {"the whole book costs the same",
       {L, L},
       "1",
       20,
       true,
       false,
       100,
       {Action::buyChapters, 2, Price{Kind::byChapter, 20}}},
      {"an unfinished book is not sold whole",
       {L, L},
       "0",
       2,
       true,
       false,
       100,
       {Action::buyChapters, 2, Price{Kind::byChapter, 20}}},
      {"member prices", {L, L}, "1", 18, true, true, 100, {Action::buyChapters, 2, Price{Kind::byChapter, 8}}},
      {"member price of the whole book",
       {L, L, L},
       "1",
       10,
       true,
       true,
       100,
       {Action::buyBook, 3, Price{Kind::wholeBook, 5}}},
      {"just enough coins", {L, L}, "0", 5, true, false, 20, {Action::buyChapters, 2, Price{Kind::byChapter, 20}}},
      {"too few coins", {L, L}, "0", 5, true, false, 19, {Action::recharge, 2, Price{Kind::byChapter, 20}}},
      {"too few coins for the book",
       {L, L},
       "1",
       18,
       true,
       false,
       17,
       {Action::recharge, 2, Price{Kind::wholeBook, 18}}},
  };
  for (const Case& c : cases) {
    QList<ChapterInfo> chosen;
    for (ChapterLock lock : c.chosen) chosen << chapter(lock);
    // The halving is integer division, so a book at 5 costs members 2. At 10 it costs 5, below 3 x
    // 4 = 12 by chapter; at 18 it costs 9, above 2 x 4 = 8, so the chapters win.
    const BookDetailResponse book{.price = c.bookPrice, .vipPrice = c.bookPrice / 2, .bookStatus = c.bookStatus};
    EXPECT_EQ(DownloadBarRules::offer(chosen, book, c.signedIn, c.vip, c.balance), c.offer) << c.what;
  }
}

TEST(DownloadBarRules, EachActionHasItsLabelAndOnlyPurchasesPay) {
  struct Case {
    Action action;
    const char* label;
    std::optional<PaymentType> payment;
  };
  const Case cases[] = {{Action::download, "下载", std::nullopt},
                        {Action::signIn, "登陆", std::nullopt},
                        {Action::recharge, "充值", std::nullopt},
                        {Action::buyBook, "按本购买", PaymentType::book},
                        {Action::buyChapters, "按章购买", PaymentType::chosenChapters}};
  for (const Case& c : cases) {
    // The table keeps the label as bytes, which are read as UTF-8 before the comparison.
    EXPECT_EQ(DownloadBarRules::label(c.action), QString::fromUtf8(c.label));
    EXPECT_EQ(DownloadBarRules::payment(c.action), c.payment) << c.label;
  }
}
