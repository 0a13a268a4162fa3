/*
 * Makes up Chinese text for the sample books from a seed, so a chapter can be produced again on
 * request instead of being stored. A seed is hashed into the start state of a Random, which is
 * passed by reference through the sentence patterns, so each sentence depends on the draws before
 * it. Changing a word list, a pattern or the order of draws therefore changes the texts, and with
 * them the section signs, which contain a hash of the paragraph.
 */
#include "text_gen.h"

#include <QCryptographicHash>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace sample::text {
namespace {

// Words by role, put together by a few sentence patterns, so that the text
// reads as prose and not as a word list.
const char* const kPersons[] = {"少年", "姑娘", "老人", "师父", "掌柜", "书生", "船夫", "猎户", "小妹", "客人"};
const char* const kPlaces[] = {"山上",   "河边", "客栈里", "小镇上", "街角",   "茶馆里",
                               "石桥边", "船头", "屋檐下", "田野里", "城门口", "院子里"};
const char* const kThings[] = {"长剑", "书信", "地图", "钥匙", "灯笼", "木门",
                               "旧伞", "铜铃", "茶碗", "青石", "包袱", "竹笛"};
const char* const kTimes[] = {"清晨", "黄昏", "夜里", "第二天", "雨停之后", "不久", "那一年", "天亮时"};
const char* const kAdverbs[] = {"慢慢地", "轻轻地", "悄悄地", "忽然", "终于", "依旧", "默默地", "小心地"};
const char* const kHolds[] = {"拿起", "放下", "打开", "收好", "看着", "想起", "捡起", "递过"};
const char* const kActs[] = {"出发了", "停下脚步", "转过身去", "点了点头", "笑了", "叹了口气", "沉默不语", "抬起头"};
const char* const kScenes[] = {"风很大",       "雨下个不停",   "月光很亮",   "灯火渐渐暗了",
                               "远处传来铃声", "炊烟升了起来", "雪越下越大", "街上没有人"};

// splitmix64 over an FNV-1a hash of the seed: the same on every platform.
uint64_t hash(const std::string& seed) {
  uint64_t h = 1469598103934665603ull;
  // The unsigned char matters: where plain char is signed, UTF-8 bytes above 0x7F would be
  // sign-extended and give another hash.
  for (unsigned char c : seed) h = (h ^ c) * 1099511628211ull;
  return h;
}

class Random {
 public:
  explicit Random(const std::string& seed) : state_(hash(seed)) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // n must be above zero; the result runs from 0 to n - 1.
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
  template <typename T, size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(static_cast<int>(N))];
  }

 private:
  uint64_t state_;
};

std::string sentence(Random& r) {
  // One word of every kind is drawn even if the pattern leaves it out, so a sentence always takes
  // nine draws with the pattern.
  const std::string person = r.pick(kPersons), place = r.pick(kPlaces), thing = r.pick(kThings), time = r.pick(kTimes),
                    adverb = r.pick(kAdverbs), hold = r.pick(kHolds), act = r.pick(kActs), scene = r.pick(kScenes);
  switch (r.below(6)) {
    case 0:
      return time + "，" + person + adverb + hold + thing + "。";
    case 1:
      return person + "在" + place + hold + "了" + thing + "，然后" + adverb + act + "。";
    case 2:
      return scene + "，" + person + adverb + act + "。";
    case 3:
      return time + "的" + place + "，" + scene + "。";
    case 4:
      return "“" + thing + "还在吗？”" + person + "问道。";
    default:
      return person + "想起" + time + "的" + place + "，" + adverb + act + "。";
  }
}

}  // namespace

size_t length(const std::string& utf8) {
  // Counts code points by skipping UTF-8 continuation bytes (10xxxxxx): "山a" has four bytes and
  // length 2.
  size_t n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string prose(const std::string& seed, int minChars) {
  Random r(seed);
  std::string out;
  // Whole paragraphs are added, so the text may run past minChars. A negative minChars would turn
  // into a huge size_t and must not be passed.
  while (length(out) < static_cast<size_t>(minChars)) {
    std::string paragraph;
    if (r.below(6) == 0) {
      paragraph = std::string(r.pick(kPersons)) + "说：“" + sentence(r) + "”";
    } else {
      // Two to five sentences; the count is drawn once, before the first of them.
      for (int i = 2 + r.below(4); i > 0; --i) paragraph += sentence(r);
    }
    if (!out.empty()) out += "\n";
    out += paragraph;
  }
  return out;
}

std::string chapterText(const std::string& bookId, const std::string& chapterId) {
  const std::string seed = bookId + "/" + chapterId;
  // The minimum lies between 3000 and 4999 characters and is fixed for each chapter: a remainder
  // of 1234 asks for 4234.
  return prose(seed, 3000 + static_cast<int>(hash(seed) % 2000));
}

std::vector<std::string> sentences(const std::string& seed, int count) {
  Random r(seed);
  std::vector<std::string> out;
  // The sentences come from one sequence, so a smaller count gives the beginning of a longer list
  // from the same seed.
  for (int i = 0; i < count; ++i) out.push_back(sentence(r));
  return out;
}

std::vector<std::string> paragraphs(const std::string& text) {
  std::vector<std::string> out;
  for (const QString& p : QString::fromStdString(text).split(QLatin1Char('\n'))) {
    const QString trimmed = p.trimmed();
    if (!trimmed.isEmpty()) out.push_back(trimmed.toStdString());
  }
  return out;
}

std::string sectionSign(const std::string& bookId, const std::string& chapterId, const std::string& paragraph) {
  // Trimmed just as paragraphs() does, so a paragraph has the same sign with or without outer
  // spaces.
  const QByteArray md5 =
      QCryptographicHash::hash(QString::fromStdString(paragraph).trimmed().toUtf8(), QCryptographicHash::Md5).toHex();
  return bookId + "_" + chapterId + "_" + md5.toStdString();
}

}  // namespace sample::text
