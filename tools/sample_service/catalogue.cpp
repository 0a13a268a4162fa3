// The store's rules over the sample catalogue.

#include "catalogue.h"

#include "build_settings.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace sample {
namespace {

// Applies the store's rules to data held in memory: lookups, sign-in, purchases, membership and
// messages. The lookups share one linear search that gives a pointer into the vector, or null, and
// such a pointer is good only until that vector grows or shrinks. A purchase first works out its
// cost, refuses if the balance is too small, and then takes the coins, grants the goods and
// records the purchase. Ownership is kept in each user as a set of keys, which the lock status
// reads back.
template <typename T, typename P>
T* findIf(std::vector<T>& items, P pred) {
  const auto it = std::find_if(items.begin(), items.end(), pred);
  return it == items.end() ? nullptr : &*it;
}

// The book is part of the key, so equal chapter ids in two books stay apart: book "b1" with
// chapter "3" gives "b1/3".
std::string ownedKey(const Book& book, const Chapter& chapter) { return book.bookId + "/" + chapter.chapterId; }

// Local time in a fixed 19-character form, which fits the buffer. buyMembership parses the same
// format back, so the two must change together.
std::string timeText(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return buf;
}

}  // namespace

std::string supportUserId() { return std::string(build_settings::kSupportAccountId); }

std::string nowText() { return timeText(std::time(nullptr)); }

const Chapter* Book::chapter(const std::string& chapterId) const {
  for (const Chapter& c : chapters)
    if (c.chapterId == chapterId) return &c;
  return nullptr;
}

Book* CatalogueData::book(const std::string& bookId) {
  return findIf(books, [&](const Book& b) { return b.bookId == bookId; });
}

const Book* CatalogueData::book(const std::string& bookId) const {
  // The cast lets both overloads share one search; that search changes nothing, and the result
  // becomes const again on return.
  return const_cast<CatalogueData*>(this)->book(bookId);
}

User* CatalogueData::userById(const std::string& userId) {
  return findIf(users, [&](const User& u) { return u.userId == userId; });
}

User* CatalogueData::userByMobile(const std::string& mobile) {
  if (mobile.empty()) return nullptr;  // the support account has no phone and never signs in
  return findIf(users, [&](const User& u) { return u.mobile == mobile; });
}

// Takes two steps, token to user id to user, so a token holds no pointer that could go stale when
// the users move.
User* CatalogueData::userByToken(const std::string& token) {
  const auto it = tokens.find(token);
  return it == tokens.end() ? nullptr : userById(it->second);
}

Comment* CatalogueData::comment(int64_t commentId) {
  return findIf(comments, [&](const Comment& c) { return c.commentId == commentId; });
}

// The counter makes each token new, even for the same user. Earlier tokens stay valid, so a user
// can be signed in several times at once.
std::string CatalogueData::signIn(User& user) {
  const std::string token = "sample-token-" + user.userId + "-" + std::to_string(++tokenCount);
  tokens[token] = user.userId;
  user.loginTime = nowText();
  return token;
}

// The id is taken by value because a caller may pass the userId of the very user erased here; a
// reference would change or dangle during the erasing. Tokens go too, so none is left for a user
// who no longer exists.
void CatalogueData::removeUser(std::string userId) {
  std::erase_if(tokens, [&](const auto& entry) { return entry.second == userId; });
  std::erase_if(users, [&](const User& u) { return u.userId == userId; });
  std::erase_if(messages, [&](const Message& m) { return m.userId == userId; });
  std::erase_if(threads, [&](const MessageThread& t) { return t.userId == userId; });
}

// Gives 1 for a chapter open without buying, 2 for a bought one and 3 for a locked one. Ownership
// is tested before membership, so a member sees a bought chapter as 2. Membership opens only
// chapters with ifFree 1, and a null user gets 1 or 3.
int CatalogueData::lockIconStatus(const User* user, const Book& book, const Chapter& chapter) const {
  if (chapter.price == 0) return 1;
  if (user && user->owned.count(ownedKey(book, chapter))) return 2;
  if (user && user->member() && chapter.ifFree == 1) return 1;
  return 3;
}

BuyResult CatalogueData::buyChapters(User& user, const Book& book, const std::vector<const Chapter*>& chapters,
                                     const std::string& type, const std::string& itemId) {
  // Chapters the user can already read are left out and cost nothing. The total is known before
  // anything changes, so a refusal leaves user and purchases as they were: two chapters at 30 and
  // 40 against a balance of 60 are refused together, not bought in part.
  std::vector<const Chapter*> toBuy;
  int cost = 0;
  for (const Chapter* c : chapters) {
    if (readable(&user, book, *c)) continue;
    toBuy.push_back(c);
    cost += priceFor(user, *c);
  }
  if (toBuy.empty()) return {true, "已拥有"};
  if (cost > user.balance) return {false, "余额不足"};
  user.balance -= cost;
  for (const Chapter* c : toBuy) user.owned.insert(ownedKey(book, *c));
  // A single chapter is named in the record; several are given as a count.
  const std::string title = toBuy.size() == 1 ? book.title + " " + toBuy.front()->chapterName
                                              : book.title + " " + std::to_string(toBuy.size()) + "章";
  purchases.push_back({"O" + std::to_string(nextId()), user.userId, nowText(), type, itemId, book.bookId, title,
                       book.cover(), cost, false});
  return {true, "购买成功"};
}

BuyResult CatalogueData::buyBook(User& user, const Book& book) {
  // True for a book without chapters as well, so nothing is charged for it.
  const bool all = std::all_of(book.chapters.begin(), book.chapters.end(),
                               [&](const Chapter& c) { return readable(&user, book, c); });
  if (all) return {true, "已拥有"};
  // The price is for the whole book and isn't lowered for chapters already owned.
  const int cost = user.member() ? book.vipPrice : book.price;
  if (cost > user.balance) return {false, "余额不足"};
  user.balance -= cost;
  for (const Chapter& c : book.chapters) user.owned.insert(ownedKey(book, c));
  purchases.push_back({"O" + std::to_string(nextId()), user.userId, nowText(), "2", book.bookId, book.bookId,
                       book.title + " 全本", book.cover(), cost, false});
  return {true, "购买成功"};
}

BuyResult CatalogueData::buyMembership(User& user, const VipOption& option) {
  if (option.amount > user.balance) return {false, "余额不足"};
  user.balance -= option.amount;
  user.grade = "2";
  using namespace std::chrono;
  const auto now = system_clock::now();
  std::time_t from = system_clock::to_time_t(now);
  if (!user.gradeExpTime.empty()) {
    std::tm tm{};
    if (strptime(user.gradeExpTime.c_str(), "%Y-%m-%d %H:%M:%S", &tm)) {
      // Lets mktime work out whether daylight saving applied at that date, since the text doesn't
      // say.
      tm.tm_isdst = -1;
      // A running membership is extended from its end, a lapsed one from now: with 5 days left, a
      // duration of "30" ends 35 days from now.
      from = std::max(from, std::mktime(&tm));
    }
  }
  user.gradeExpTime = timeText(from + std::stol(option.duration) * 24 * 3600);
  purchases.push_back({"O" + std::to_string(nextId()), user.userId, nowText(), "3", option.id, "", option.title, "",
                       option.amount, true});
  return {true, "开通成功"};
}

MessageThread* CatalogueData::thread(const std::string& userId, const std::string& subject) {
  return findIf(threads, [&](const MessageThread& t) { return t.userId == userId && t.subject == subject; });
}

int64_t CatalogueData::addMessage(Message message) {
  // An id of 0 asks for a new one, and an empty time means now; values already set are kept.
  if (message.messageId == 0) message.messageId = nextId();
  if (message.noticeTime.empty()) message.noticeTime = nowText();
  // The first message of a user on a subject opens the thread with its title and image; later ones
  // leave the thread as it is. This must come before the message is moved away below.
  if (!thread(message.userId, message.subject))
    threads.push_back({message.userId, message.subject, message.title, message.imageUrl, message.messageType});
  messages.push_back(std::move(message));
  // Read from the stored message, because the parameter has been moved from.
  return messages.back().messageId;
}

}  // namespace sample
