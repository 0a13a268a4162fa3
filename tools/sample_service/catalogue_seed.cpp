// The content of the sample catalogue. Four hand-made books, one of each type,
// carry every kind of chapter the client must handle; forty plain books fill the
// lists so that paging, ranks and filters have something to page through.
//
//   1001 comic "星港漫游" (finished, whole book 120 coins)
//     100101 free, PNG pages      100102 free, scrambled PNG pages (encType 1)
//     100103 PDF document, owned  100104 locked, JPEG pages, one scrambled
//     100105 locked, free for members (ifFree 1)
//     100106 free, download only (supportOnline 0)
//   2001 novel "青石记": 200101, 200102 free; 200103 owned; 200104 locked; 200105 locked, free for members
//   3001 listening text "听雨集": 300101 free; 300102 owned; 300103 locked (timed text + speech)
//   4001 audio "夜航电台": 400101 free; 400102 owned; 400103 locked
//   2002 novel "旧信札": its five free chapter texts as plain text, in the JSON envelope,
//     in GBK, a refusing envelope and an empty body
//   5001..5040 fillers of the four types in turn: two free chapters and one locked each
//   6001 novel with an 80-character title and author and nine style tags
//   6002 comic whose chapter 600201 is a 720 x 50,000 PNG page and an 800 x 30,000 PNG strip
//
// Users (phone / password): 13800000000 / 123456 is 10001 with 500 coins, the
// owned chapters above, a shelf, a history, orders and site messages;
// 13900000001 / abcdef is 10002 without coins; 10003 and 10004 write comments;
// 10000 is the support account (no sign-in).

#include "catalogue.h"

#include "text_gen.h"

#include <cstdio>

namespace sample {
namespace {

struct ChapterSeed {
  const char* name;
  int price = 0;
  int vipPrice = 0;
  int ifFree = 0;
  int supportOnline = 1;
  FileKind pages = FileKind::Png;  // comics: Png, Jpeg or Pdf
  int encType = 0;                 // comics: scrambles every page; -1 the second page only
};

std::string twoDigits(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

std::vector<ChapterFile> filesOf(const std::string& bookType, const std::string& chapterId, const ChapterSeed& seed) {
  if (bookType == "2") return {{chapterId + ".txt", FileKind::Text, 1}};
  if (bookType == "3") return {{chapterId + ".txt", FileKind::TimedText, 1}, {chapterId + ".wav", FileKind::Speech, 2}};
  if (bookType == "4") return {{chapterId + ".wav", FileKind::Speech, 2}};
  if (seed.pages == FileKind::Pdf) return {{chapterId + ".pdf", FileKind::Pdf, 3, 0, 595, 842}};
  std::vector<ChapterFile> files;
  const char* extension = seed.pages == FileKind::Jpeg ? ".jpg" : ".png";
  for (int page = 1; page <= 4; ++page) {
    const int enc = seed.encType == -1 ? (page == 2 ? 1 : 0) : seed.encType;
    files.push_back({"p" + twoDigits(page) + extension, seed.pages, 0, enc, 720, 1080});
  }
  return files;
}

Book book(const char* id, const char* title, const char* type, const char* author, const char* desc, const char* status,
          std::vector<StyleTag> styles, std::vector<ChapterSeed> chapters) {
  Book b;
  b.bookId = id;
  b.title = title;
  b.bookType = type;
  b.author = author;
  b.desc = desc;
  b.bookStatus = status;
  b.styles = std::move(styles);
  b.updateDate = "2024-05-20";
  for (size_t i = 0; i < chapters.size(); ++i) {
    const ChapterSeed& s = chapters[i];
    Chapter c;
    c.chapterId = b.bookId + twoDigits(static_cast<int>(i + 1));
    c.chapterName = s.name;
    c.sort = static_cast<int>(i + 1);
    c.price = s.price;
    c.vipPrice = s.vipPrice;
    c.ifFree = s.ifFree;
    c.supportOnline = s.supportOnline;
    c.files = filesOf(b.bookType, c.chapterId, s);
    b.chapters.push_back(std::move(c));
  }
  return b;
}

const StyleTag kStyles[] = {{1, "热血"}, {2, "奇幻"}, {3, "悬疑"}, {4, "言情"}, {5, "日常"}, {6, "历史"}};

struct FeaturedSeed {
  const char *id, *title, *type, *author, *desc, *status;
  std::vector<StyleTag> styles;
  std::vector<ChapterSeed> chapters;
  int price, vipPrice, turnWay;
  const char* gender;
  int hot, collected;
  const char* recommendation;
};

void addFeatured(CatalogueData& d) {
  const FeaturedSeed seeds[] = {
      {"1001",
       "星港漫游",
       "1",
       "林岚",
       "少女驾驶旧飞船穿过星港，寻找失踪的父亲。",
       "1",
       {kStyles[0], kStyles[1]},
       {{"第1话 启航"},
        {"第2话 暗流", 0, 0, 0, 1, FileKind::Png, 1},
        {"第3话 星图", 30, 24, 2, 1, FileKind::Pdf},
        {"第4话 风暴", 40, 32, 2, 1, FileKind::Jpeg, -1},
        {"第5话 归途", 40, 0, 1},
        {"番外 星港日常", 0, 0, 0, 0}},
       120,
       96,
       0,
       "1",
       980,
       420,
       "一段穿越星海的寻父之旅"},
      {"2001",
       "青石记",
       "2",
       "沈墨",
       "山村少年拾得一块青石，从此卷入江湖旧事。",
       "0",
       {kStyles[1], kStyles[5]},
       {{"第一章 山雨"},
        {"第二章 青石"},
        {"第三章 夜话", 20, 16, 2},
        {"第四章 远行", 20, 16, 2},
        {"第五章 故人", 20, 0, 1}},
       200,
       160,
       1,
       "1",
       960,
       510,
       "一块青石，半部江湖"},
      {"3001",
       "听雨集",
       "3",
       "苏晚",
       "雨夜里的十二个短故事，边听边读。",
       "1",
       {kStyles[4]},
       {{"第一夜 檐下"}, {"第二夜 渡口", 10, 8, 2}, {"第三夜 灯影", 10, 8, 2}},
       25,
       20,
       0,
       "2",
       700,
       260,
       "枕着雨声入眠"},
      {"4001",
       "夜航电台",
       "4",
       "周野",
       "深夜电台的主持人，读给失眠的你听。",
       "0",
       {kStyles[4]},
       {{"第1期 出发"}, {"第2期 海风", 10, 8, 2}, {"第3期 灯塔", 10, 8, 2}},
       0,
       0,
       0,
       "2",
       650,
       300,
       "陪你度过每一个深夜"},
  };
  for (const FeaturedSeed& s : seeds) {
    Book b = book(s.id, s.title, s.type, s.author, s.desc, s.status, s.styles, s.chapters);
    b.price = s.price;
    b.vipPrice = s.vipPrice;
    b.turnWay = s.turnWay;
    b.areaType = "1";
    b.gender = s.gender;
    b.hot = s.hot;
    b.collected = s.collected;
    b.recommendation = s.recommendation;
    b.featured = true;
    d.books.push_back(std::move(b));
  }
}

// A novel whose chapter texts come as servers in the wild answer them: after a
// plain one, in the API's envelope, in GBK, an envelope that refuses, an empty
// body. Found by search; old and cold, so that it stays out of the home lists.
void addOddTexts(CatalogueData& d) {
  Book b = book(ids::kOddTextsBook, "旧信札", "2", "佚名", "一叠从旧书摊淘来的信，每一封都不好读。", "1", {kStyles[5]},
                {{"第一封 家书"}, {"第二封 信封"}, {"第三封 旧码"}, {"第四封 退回"}, {"第五封 空信"}});
  const FileKind kinds[] = {FileKind::Text, FileKind::EnvelopedText, FileKind::GbkText, FileKind::RefusingEnvelope,
                            FileKind::EmptyText};
  for (size_t i = 0; i < b.chapters.size(); ++i) b.chapters[i].files.front().kind = kinds[i];
  b.areaType = "1";
  b.gender = "1";
  b.updateDate = "2023-01-01";
  d.books.push_back(std::move(b));
}

// What real servers send: texts longer than any box, more tags than a row holds,
// pages far taller than the screen. Last in every list (no hot score, an old date).
void addRealWorldBooks(CatalogueData& d) {
  Book longText =
      book(ids::kLongTextBook,
           "长夜将尽时我们在旧城的屋顶上数星星，听风讲述那些被遗忘的名字与从未寄出的信件，直到第一缕晨光落在"
           "河对岸的钟楼上为止，而后各自散去回家，约好明年今夜再来此处相见。",
           "2",
           "欧阳千寻与她的三位挚友共同署名：一位隐居在南方小镇的退休语文教师、一位夜班出租车司机、一位图书馆"
           "的管理员，以及一只会写诗的橘猫和它那位十分严厉又温柔的老编辑先生",
           "为一本书的真实数据而写：标题、作者与标签都比屏幕上的任何一格更长。", "0",
           {kStyles[0],
            kStyles[1],
            kStyles[2],
            kStyles[3],
            kStyles[4],
            kStyles[5],
            {7, "都市异能"},
            {8, "校园青春"},
            {9, "武侠仙侠"}},
           {{"第一章 屋顶"}, {"第二章 钟楼"}});
  Book tall = book(ids::kTallComicBook, "长条漫画：雾海灯塔", "1", "苏砚",
                   "一话只有两页：一张五万像素高的长图和一条三万像素的长条。", "0", {kStyles[1]}, {{"第1话 长卷"}});
  // Two pages as a webtoon has them; the first, decoded whole at its natural size, is past Qt's allocation limit.
  tall.chapters.front().files = {{"p01.png", FileKind::Png, 0, 0, 720, 50000},
                                 {"p02.png", FileKind::Png, 0, 0, 800, 30000}};
  tall.madeAhead = true;
  for (Book* b : {&longText, &tall}) {
    b->areaType = "1";
    b->gender = "1";
    b->updateDate = "2023-01-01";
    b->recommendation = "真实世界的数据";
    d.books.push_back(std::move(*b));
  }
}

// A 50-character word and an empty one, after the usual words.
void addRealWorldHotWords(CatalogueData& d) {
  d.hotWords.push_back(
      "一个很长很长的热门搜索词，用来看看它在一行里会不会被截断，并且保持在窗口之内而不撑开页面的宽度吧！！");
  d.hotWords.push_back("");
}

void addFillers(CatalogueData& d) {
  const char* const first[] = {"青云", "落日", "白夜", "长风", "雾城", "南山", "孤灯", "星河", "旧巷", "归雁"};
  const char* const second[] = {"传", "录", "行", "志"};
  const char* const authors[] = {"江离", "顾城南", "夏初", "陆远", "林深"};
  const char* const names[] = {"第1章 序章", "第2章 转折", "第3章 终局"};
  for (int i = 0; i < 40; ++i) {
    const std::string id = std::to_string(5001 + i);
    const std::string type = std::to_string(1 + i % 4);
    const std::string title = std::string(first[i % 10]) + second[i / 10];
    const char* status = i % 7 == 3 ? "2" : (i % 3 == 0 ? "1" : "0");
    Book b = book(id.c_str(), title.c_str(), type.c_str(), authors[i % 5], "", status, {kStyles[i % 6]},
                  {{names[0]}, {names[1]}, {names[2], 20, 16, 2}});
    b.desc = title + "：" + text::sentences(id, 1).front();
    b.areaType = std::to_string(1 + i % 3);
    b.gender = std::to_string(1 + i % 2);
    b.hot = 600 - i * 13 % 500;
    b.collected = 100 + i * 37 % 300;
    b.updateDate = "2024-04-" + twoDigits(1 + i % 28);
    b.recommendation = text::sentences(id + "/r", 1).front();
    d.books.push_back(std::move(b));
  }
}

User user(int64_t id, const char* mobile, const char* password, const char* nickname, int balance) {
  User u;
  u.id = id;
  u.userId = std::to_string(id);
  u.mobile = mobile;
  u.password = password;
  u.nickname = nickname;
  u.balance = balance;
  u.portraitUrl = "avatars/" + u.userId + ".png";
  u.createTime = "2024-01-15 10:30:00";
  u.updateTime = "2024-05-01 08:00:00";
  return u;
}

void addUsers(CatalogueData& d) {
  d.users.push_back(user(std::stoll(supportUserId()), "", "", "Orvelle客服", 0));
  User reader = user(10001, ids::kUserMobile, ids::kUserPassword, "书友10001", 500);
  reader.owned = {"1001/100103", "2001/200103", "3001/300102", "4001/400102"};
  reader.collects = {"2001", "1001", "5003"};
  reader.history = {{"2001", "200102", "2024-05-20 21:10:00"},
                    {"1001", "100101", "2024-05-19 20:00:00"},
                    {"4001", "400101", "2024-05-18 23:30:00"}};
  d.users.push_back(reader);
  d.users.push_back(user(10002, ids::kPoorMobile, ids::kPoorPassword, "青衫客", 0));
  d.users.push_back(user(10003, "13700000003", "mx2024", "墨香", 120));
  d.users.push_back(user(10004, "13700000004", "tf2024", "听风者", 80));

  const std::pair<const char*, const char*> bought[] = {
      {"1001", "100103"}, {"2001", "200103"}, {"3001", "300102"}, {"4001", "400102"}};
  for (const auto& [bookId, chapterId] : bought) {
    const Book* b = d.book(bookId);
    const Chapter* c = b->chapter(chapterId);
    d.purchases.push_back({"O" + std::to_string(d.nextId()), "10001", "2024-05-10 12:00:00", "1", chapterId, bookId,
                           b->title + " " + c->chapterName, b->cover(), c->price, false});
  }
}

void addComments(CatalogueData& d) {
  const char* const lines[] = {"开头就很吸引人，追了！",
                               "画风太喜欢了",
                               "更新好慢，作者加油",
                               "这一章的伏笔埋得真好",
                               "有没有人和我一样熬夜看完的",
                               "主角终于成长了",
                               "配角比主角还有魅力",
                               "结尾反转没想到",
                               "看了三遍还想看",
                               "文笔细腻，画面感很强",
                               "期待下一章",
                               "推荐给朋友了"};
  const char* const authors[] = {"10003", "10004", "10002", "10001"};
  auto add = [&](const std::string& subject, const std::string& userId, const std::string& content, int likes,
                 int64_t parent = 0, int64_t root = 0) {
    Comment c;
    c.commentId = d.nextId();
    c.subjectId = subject;
    c.userId = userId;
    c.content = content;
    c.parentCommentId = parent;
    c.rootId = root;
    c.clickLike = likes;
    c.createTime = "2024-05-" + twoDigits(1 + static_cast<int>(c.commentId % 20)) +
                   " 20:" + twoDigits(static_cast<int>(c.commentId % 60)) + ":00";
    d.comments.push_back(c);
    return c.commentId;
  };
  // Twelve on the novel, so that a page of ten leaves two for the next.
  int64_t newest = 0;
  for (int i = 0; i < 12; ++i) newest = add("2001", authors[i % 4], lines[i], (i * 7) % 30);
  const int64_t r1 = add("2001", "10001", "同感，第三章最精彩", 3, newest, newest);
  add("2001", "10004", "第三章确实好看", 1, r1, newest);
  add("2001", "10003", "作者说下周加更", 0, newest, newest);
  for (int i = 0; i < 3; ++i) add("1001", authors[(i + 1) % 4], lines[(i + 1) % 12], 5 + i);
  add("3001", "10004", "雨声配故事，绝了", 9);
  add("4001", "10003", "每晚睡前必听", 6);
  add("2001_200101", "10003", "第一章读完了", 2);
  add("2001_200101", "10004", "山雨欲来", 1);
  // Paragraph comments on the first and third paragraphs of the first chapter.
  const std::vector<std::string> paragraphs = text::paragraphs(text::chapterText("2001", "200101"));
  add(text::sectionSign("2001", "200101", paragraphs[0]), "10003", "这句写得好", 4);
  add(text::sectionSign("2001", "200101", paragraphs[0]), "10004", "画面感十足", 2);
  add(text::sectionSign("2001", "200101", paragraphs[2]), "10001", "伏笔在这里", 1);
}

void addMessages(CatalogueData& d) {
  const int64_t rootComment = [&] {
    for (auto it = d.comments.rbegin(); it != d.comments.rend(); ++it)
      if (it->subjectId == "2001" && it->rootId == 0 && it->userId == "10001") return it->commentId;
    return int64_t{0};
  }();
  auto notice = [&](const char* userId, const char* subject, const char* title, int type, const char* bodyTitle,
                    const char* content, int jumpType, int eventType, std::string jumpParam, const char* time) {
    Message m;
    m.userId = userId;
    m.subject = subject;
    m.title = bodyTitle;
    m.subtitle = "";
    m.content = content;
    m.messageType = type;
    m.jumpType = jumpType;
    m.messageEventType = eventType;
    m.jumpParam = std::move(jumpParam);
    m.noticeTime = time;
    m.imageUrl = "avatars/system.png";
    m.fromUserId = supportUserId();
    if (!d.thread(userId, subject)) d.threads.push_back({userId, subject, title, "avatars/system.png", type});
    d.addMessage(m);
  };
  notice("10001", "notice_system", "系统通知", 1, "欢迎来到Orvelle", "在这里读漫画、看小说、听故事。", 0, 1, "{}",
         "2024-05-01 09:00:00");
  notice("10001", "notice_system", "系统通知", 1, "新书上架：青石记", "沈墨新作《青石记》已上架，快来阅读吧。", 0, 3,
         R"({"bookId":"2001"})", "2024-05-02 09:00:00");
  notice("10001", "notice_comment", "评论回复", 2, "墨香回复了你", "作者说下周加更", 3, 2,
         R"({"subjectId":"2001","rootId":)" + std::to_string(rootComment) + "}", "2024-05-03 21:00:00");
  notice("10001", "notice_comment", "评论回复", 2, "你的评论收到了新的点赞", "《青石记》的评论区有新动态。", 2, 2,
         R"({"subjectId":"2001","title":"青石记"})", "2024-05-04 21:00:00");
  const std::string support = supportUserId();
  const std::string dialogue = support < "10001" ? support + "_10001" : "10001_" + support;
  d.threads.push_back({"10001", dialogue, "联系客服", "avatars/" + support + ".png", 0});
  Message hello;
  hello.userId = "10001";
  hello.subject = dialogue;
  hello.title = "联系客服";
  hello.content = "您好，我是Orvelle客服，有问题随时留言。";
  hello.noticeTime = "2024-05-05 10:00:00";
  hello.fromUserId = support;
  d.addMessage(hello);
  notice("10002", "notice_system", "系统通知", 1, "欢迎来到Orvelle", "在这里读漫画、看小说、听故事。", 0, 1, "{}",
         "2024-05-01 09:00:00");
}

void addStore(CatalogueData& d) {
  d.rechargeOptions = {{"r6", "6", "600漫币", "", "coins_600", false, 600},
                       {"r30", "30", "3000漫币", "加赠300漫币", "coins_3300", true, 3300},
                       {"r98", "98", "9800漫币", "加赠1500漫币", "coins_11300", false, 11300}};
  d.rechargeChannels = {{"支付宝", 1, "ALIPAY", false, "DIRECT"},
                        {"微信支付", 2, "WX", false, "DIRECT"},
                        {"PayPal", 3, "PAYPAL", true, "DIRECT"},
                        {"网页支付", 4, "CARD", true, "WEB"}};
  d.vipOptions = {
      {"v30", "月度会员", "30", 300, "", "首月特惠", false, "每月赠送100漫币", "会员章节免费读"},
      {"v90", "季度会员", "90", 800, "省100漫币", "", true, "每月赠送100漫币", "会员章节免费读，购买八折"},
      {"v365", "年度会员", "365", 2800, "省800漫币", "限时", false, "每月赠送150漫币", "会员章节免费读，购买八折"}};
}

}  // namespace

CatalogueData sampleCatalogue() {
  CatalogueData d;
  addFeatured(d);
  addFillers(d);
  addOddTexts(d);
  addUsers(d);
  addComments(d);
  addMessages(d);
  addStore(d);
  d.hotWords = {"星港漫游", "青石记", "听雨集", "夜航电台", "青云", "悬疑"};
  addRealWorldBooks(d);
  addRealWorldHotWords(d);
  d.update = {"1.0.1", "修复了已知问题，阅读更流畅。", "download/latest.html", "0"};
  return d;
}

}  // namespace sample
