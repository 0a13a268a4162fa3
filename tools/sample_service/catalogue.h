#pragma once
// The sample catalogue behind the built-in API: books of the four types with
// their chapters and files, users with coins, ownership, shelves and histories,
// comments, site messages and orders, all in memory. CatalogueData is plain data
// with the store's rules; Catalogue guards one instance with a mutex.

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace sample {

// The fixed accounts and books of the sample catalogue, for tests and the demo.
namespace ids {
inline constexpr const char* kUserMobile = "13800000000";  // the signed-in user of the demo
inline constexpr const char* kUserPassword = "123456";
inline constexpr const char* kUserId = "10001";
inline constexpr const char* kPoorMobile = "13900000001";  // a second user, without coins
inline constexpr const char* kPoorPassword = "abcdef";
inline constexpr const char* kPoorUserId = "10002";
inline constexpr const char* kSmsCode = "246810";  // accepted after "getMobileCode" for that phone
inline constexpr const char* kComicBook = "1001";
inline constexpr const char* kNovelBook = "2001";
inline constexpr const char* kListenBook = "3001";
inline constexpr const char* kAudioBook = "4001";
inline constexpr const char* kOddTextsBook = "2002";  // a novel whose chapter texts come as the wild serves them
// What a real catalogue sends beside the tidy books: 80-character title and author
// with nine style tags; a comic chapter of a 720 x 50,000 PNG page and a 30,000-px strip.
inline constexpr const char* kLongTextBook = "6001";
inline constexpr const char* kTallComicBook = "6002";
inline constexpr const char* kTallComicChapter = "600201";
}  // namespace ids

// The support account (a build setting): the peer of the support chat.
std::string supportUserId();

// What a chapter file is made of; the media store makes the bytes on first use.
// The text kinds after Speech are a chapter's text as servers in the wild answer
// it: in the API's JSON envelope, in GBK (and saying so), an envelope that
// refuses, an empty body.
enum class FileKind { Png, Jpeg, Pdf, Text, TimedText, Speech, EnvelopedText, GbkText, RefusingEnvelope, EmptyText };

// The Content-Type the static host answers a file of this kind with.
std::string contentTypeOf(const std::string& fileName, FileKind kind);

struct ChapterFile {
  std::string fileName;
  FileKind kind = FileKind::Png;
  int mediaType = 0;  // 0 image, 1 text, 2 audio, 3 PDF
  int encType = 0;    // 1: the bytes at every multiple of 1024 are XORed on the wire
  int width = 0;
  int height = 0;
};

struct Chapter {
  std::string chapterId;
  std::string chapterName;
  int sort = 0;
  int ifFree = 0;  // 0 free, 1 free for members, 2 member price
  int price = 0;   // 0: free for everyone
  int vipPrice = 0;
  int supportOnline = 1;
  std::vector<ChapterFile> files;
};

struct StyleTag {
  int styleNo = 0;
  std::string styleName;
};

struct Book {
  std::string bookId, title, bookType, author, desc, bookStatus, updateDate, recommendation;
  std::string areaType, gender;  // keys of the classification filters
  std::vector<StyleTag> styles;
  int price = 0, vipPrice = 0, turnWay = 0;
  int hot = 0, collected = 0;  // rank scores
  bool featured = false;       // one of the hand-made books (the rest fill lists)
  bool madeAhead = false;      // its chapters' media are made with the featured ones (large files)
  std::vector<Chapter> chapters;

  const Chapter* chapter(const std::string& chapterId) const;
  std::string cover() const { return "covers/" + bookId + ".jpg"; }  // below the static root
};

struct HistoryEntry {
  std::string bookId, chapterId, time;
};

struct User {
  int64_t id = 0;
  std::string userId, nickname, mobile, password, portraitUrl;
  int balance = 0;          // coins
  std::string grade = "1";  // "2" member
  std::string gradeExpTime, loginTime, createTime, updateTime;
  std::set<std::string> owned;        // "bookId/chapterId"
  std::vector<std::string> collects;  // book ids, newest first
  std::vector<HistoryEntry> history;  // one per book, newest first
  std::set<int64_t> liked, bored;     // comment ids

  bool member() const { return grade == "2"; }
};

struct Comment {
  int64_t commentId = 0;
  std::string subjectId, userId, content, createTime;
  int64_t parentCommentId = 0;  // 0: a top-level comment
  int64_t rootId = 0;           // the thread's top-level comment; 0 for that comment itself
  int clickLike = 0, boredom = 0;
};

// One conversation of one user: a notice thread, or a dialogue (messageType 0)
// whose subject is the two user ids sorted as texts and joined by "_".
struct MessageThread {
  std::string userId, subject, title, imageUrl;
  int messageType = 0;
};

struct Message {
  int64_t messageId = 0;
  std::string userId;  // whose inbox holds it
  std::string subject, title, subtitle, content, noticeTime, imageUrl, jumpParam, fromUserId;
  int messageType = 0, jumpType = 0, messageEventType = 0;
  bool pulled = false;  // reported back through "markPull"
};

// A coin spending, as the consumption records list it.
struct Purchase {
  std::string orderId, userId, orderTime, type, itemId, bookId, title, imageUrl;
  int price = 0;
  bool vipBuy = false;
};

struct RechargeOption {
  std::string id, amount, tips, saleTips, productId;
  bool recommend = false;
  int coins = 0;
};

struct RechargeChannel {
  std::string name;
  int sort = 0;
  std::string type;
  bool ish5 = false;
  std::string aggrPayType;
};

struct VipOption {
  std::string id, title, duration;  // duration in days, as text
  int amount = 0;
  std::string saveTips, saleTips;
  bool recommend = false;
  std::string depictDiamond, depictPrivilege;
};

// A recharge order: pending until its checkout page was opened or it was asked
// about a second time, then paid once (the coins are credited then).
struct PayOrder {
  enum class State { Pending, Paid, Failed };
  std::string orderId, userId, optionId, payType, aggrPayType;
  State state = State::Pending;
  int queries = 0;
};

struct UpdateInfo {
  std::string version, title, path;  // path below the web root
  std::string isForce = "0";
};

struct BuyResult {
  bool bought = false;
  std::string msg;
};

struct CatalogueData {
  std::vector<Book> books;
  std::vector<User> users;
  std::vector<Comment> comments;
  std::vector<MessageThread> threads;
  std::vector<Message> messages;
  std::vector<Purchase> purchases;
  std::vector<RechargeOption> rechargeOptions;
  std::vector<RechargeChannel> rechargeChannels;
  std::vector<VipOption> vipOptions;
  std::vector<PayOrder> payOrders;
  std::vector<std::string> hotWords;
  std::vector<std::string> feedback;            // book ids reported as seen
  std::vector<Comment> reports;                 // tip-offs: comment id, reporter, reason
  std::map<std::string, std::string> tokens;    // token -> userId
  std::map<std::string, std::string> smsCodes;  // phone -> code sent
  UpdateInfo update;
  int64_t lastId = 1000;  // comments, messages and orders take the next one
  int64_t tokenCount = 0;

  Book* book(const std::string& bookId);
  const Book* book(const std::string& bookId) const;
  User* userById(const std::string& userId);
  User* userByMobile(const std::string& mobile);
  User* userByToken(const std::string& token);
  Comment* comment(int64_t commentId);
  int64_t nextId() { return ++lastId; }

  // A new token of the user; the sign-in time is now.
  std::string signIn(User& user);
  void removeUser(std::string userId);  // a copy: the caller may hold the user's own id

  // 1 nothing to show (free, or free for a member), 2 owned, 3 must be bought.
  int lockIconStatus(const User* user, const Book& book, const Chapter& chapter) const;
  bool readable(const User* user, const Book& book, const Chapter& chapter) const {
    return lockIconStatus(user, book, chapter) != 3;
  }
  int priceFor(const User& user, const Chapter& chapter) const {
    return user.member() ? chapter.vipPrice : chapter.price;
  }
  // Buys the chapters of the list that the user cannot read yet, all or none.
  BuyResult buyChapters(User& user, const Book& book, const std::vector<const Chapter*>& chapters,
                        const std::string& type, const std::string& itemId);
  BuyResult buyBook(User& user, const Book& book);
  BuyResult buyMembership(User& user, const VipOption& option);

  MessageThread* thread(const std::string& userId, const std::string& subject);
  // Files a message in the user's inbox (and its thread); answers its id, a new
  // one unless the message has one (the same message in a second inbox).
  int64_t addMessage(Message message);
};

// The hand-made books, the list fillers, the users and their state.
CatalogueData sampleCatalogue();

// Local time as "yyyy-MM-dd HH:mm:ss", the form of the service's time texts.
std::string nowText();

class Catalogue {
 public:
  Catalogue() : data_(sampleCatalogue()) {}

  template <typename F>
  decltype(auto) with(F&& f) {
    std::lock_guard lock(mutex_);
    return f(data_);
  }

  void reset() {
    CatalogueData fresh = sampleCatalogue();
    std::lock_guard lock(mutex_);
    data_ = std::move(fresh);
  }

  // A valid token for the user of that phone number, as if they had signed in; "" for none.
  std::string tokenFor(const std::string& mobile) {
    return with([&](CatalogueData& d) {
      User* user = d.userByMobile(mobile);
      return user ? d.signIn(*user) : std::string();
    });
  }

 private:
  std::mutex mutex_;
  CatalogueData data_;
};

}  // namespace sample
