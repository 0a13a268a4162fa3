/*
 * Turns C++ source into tokens and comments in one pass, then walks the tokens in a second pass
 * that cuts them into statements and reports conditional operators and capturing lambdas in those
 * that suspend. Tokens and comments are views into the source, so its text must outlive both
 * passes; findings hold line numbers and may be kept longer. The walk has one open statement and a
 * stack of braces, so a lambda's body is judged by itself and the statement around it is resumed
 * afterwards. A statement is judged when it ends, so the order of the await and the temporary
 * within it does not matter.
 */
#include "co_await_scan.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace source_checks {
namespace {

struct Token {
  enum class Kind { identifier, number, punctuator };
  Kind kind;
  std::string_view text;
  int line;
};

struct Comment {
  int firstLine;
  int lastLine;
  std::string_view text;
};

bool identifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool identifierPart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Splits the source into tokens, dropping what cannot hold code.
class Lexer {
 public:
  explicit Lexer(std::string_view source) : s_(source) {}

  void run() {
    bool lineStart = true;  // only blanks so far on this line
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (c == '\n') {
        ++line_;
        ++i_;
        lineStart = true;
        continue;
      }
      if (std::isspace(static_cast<unsigned char>(c))) {
        ++i_;
        continue;
      }
      if (c == '#' && lineStart) {
        skipDirective();
        continue;
      }
      lineStart = false;
      if (c == '/' && next(1) == '/') {
        lineComment();
      } else if (c == '/' && next(1) == '*') {
        blockComment();
      } else if (c == '"') {
        quoted('"');
      } else if (c == '\'') {
        quoted('\'');
      } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                 (c == '.' && std::isdigit(static_cast<unsigned char>(next(1))))) {
        number();
      } else if (identifierStart(c)) {
        identifier();
      } else {
        punctuator();
      }
    }
  }

  std::vector<Token> tokens;
  std::vector<Comment> comments;

 private:
  // Answers '\0' past the end, so callers can look ahead without a bounds check.
  char next(size_t ahead) const { return i_ + ahead < s_.size() ? s_[i_ + ahead] : '\0'; }

  void skipDirective() {
    // Stops at the newline without taking it, so that run() counts it and sets lineStart again. A
    // newline after a backslash continues the directive and is counted here instead.
    while (i_ < s_.size() && s_[i_] != '\n') {
      if (s_[i_] == '\\' && next(1) == '\n') {
        ++line_;
        ++i_;
      }
      ++i_;
    }
  }

  void lineComment() {
    const size_t start = i_;
    while (i_ < s_.size() && s_[i_] != '\n') ++i_;
    comments.push_back({line_, line_, s_.substr(start, i_ - start)});
  }

  void blockComment() {
    const size_t start = i_;
    const int first = line_;
    i_ += 2;
    while (i_ < s_.size() && !(s_[i_] == '*' && next(1) == '/')) {
      if (s_[i_] == '\n') ++line_;
      ++i_;
    }
    // An unclosed comment leaves i_ at the end already, and two more would put it past the end.
    i_ = std::min(s_.size(), i_ + 2);
    comments.push_back({first, line_, s_.substr(start, i_ - start)});
  }

  // A string or character literal, escapes included; an unclosed one ends at its line.
  void quoted(char quote) {
    ++i_;
    while (i_ < s_.size() && s_[i_] != quote && s_[i_] != '\n') {
      // The character after a backslash is skipped with it, so \" does not close the string. An
      // escaped newline has to be counted here, because run() does not see it.
      if (s_[i_] == '\\' && i_ + 1 < s_.size()) {
        if (s_[i_ + 1] == '\n') ++line_;
        ++i_;
      }
      ++i_;
    }
    if (i_ < s_.size() && s_[i_] == quote) ++i_;
  }

  // R"delimiter( ... )delimiter", i_ at the opening quote.
  void rawString() {
    const size_t open = s_.find('(', i_);
    if (open == std::string_view::npos) {
      i_ = s_.size();
      return;
    }
    // The delimiter is part of the closing mark: R"x(a)"b)x" ends at )x" and not at the )" inside
    // it.
    const std::string close = ")" + std::string(s_.substr(i_ + 1, open - i_ - 1)) + "\"";
    const size_t end = s_.find(close, open);
    const size_t stop = end == std::string_view::npos ? s_.size() : end + close.size();
    // Newlines inside the literal bypass run(), so they are added here to keep later line numbers
    // right.
    line_ += int(std::count(s_.begin() + i_, s_.begin() + stop, '\n'));
    i_ = stop;
  }

  void number() {
    const size_t start = i_;
    while (i_ < s_.size()) {
      const char c = s_[i_];
      const char before = i_ > start ? s_[i_ - 1] : '\0';
      if (identifierPart(c) || c == '.') {
        ++i_;
      } else if (c == '\'' && identifierPart(next(1))) {
        // Without this, the quote in 1'000 would start a character literal and hide the code after
        // it.
        ++i_;  // a digit separator
      } else if ((c == '+' || c == '-') && (before == 'e' || before == 'E' || before == 'p' || before == 'P')) {
        ++i_;
      } else {
        break;
      }
    }
    tokens.push_back({Token::Kind::number, s_.substr(start, i_ - start), line_});
  }

  void identifier() {
    const size_t start = i_;
    while (i_ < s_.size() && identifierPart(s_[i_])) ++i_;
    const std::string_view word = s_.substr(start, i_ - start);
    // The quote must follow the prefix directly. Other prefixes, such as the L of L"a", become an
    // identifier, and the literal is then skipped by quoted().
    if (i_ < s_.size() && s_[i_] == '"' &&
        (word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR")) {
      rawString();
      return;
    }
    tokens.push_back({Token::Kind::identifier, word, line_});
  }

  void punctuator() {
    // "->" is kept whole because it marks a return type. ">>" stays two tokens, so a return type
    // with nested templates still ends in the ">" that opensBlock looks for.
    const size_t length = (s_[i_] == '-' && next(1) == '>') || (s_[i_] == ':' && next(1) == ':') ? 2 : 1;
    tokens.push_back({Token::Kind::punctuator, s_.substr(i_, length), line_});
    i_ += length;
  }

  std::string_view s_;
  size_t i_ = 0;
  int line_ = 1;
};

// The tokens of one statement as far as they matter here.
struct Statement {
  // Lines count from 1, so 0 means that the statement has no token yet, and a 0 in awaitLine that
  // it does not suspend.
  int firstLine = 0;
  int lastLine = 0;
  int awaitLine = 0;
  std::vector<int> conditionals;
  std::vector<int> capturingLambdas;
  bool declaresType = false;    // class, struct, union, enum, namespace, extern: its braces are a body
  bool trailingReturn = false;  // "->" since the last ")": a lambda's or function's return type
};

bool isOneOf(std::string_view word, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// Keeps references to the lexer's vectors, which must outlive it. An object is good for one run,
// as the state and the findings are not cleared at the start.
class Scanner {
 public:
  Scanner(const std::vector<Token>& tokens, const std::vector<Comment>& comments)
      : tokens_(tokens), comments_(comments) {}

  std::vector<Finding> run() {
    const Token* previous = nullptr;
    for (const Token& t : tokens_) {
      const bool punct = t.kind == Token::Kind::punctuator;
      // The flag lasts from the control keyword to its "(", with constexpr allowed between them;
      // another token there drops it.
      if (controlKeywordPending_ && !(t.kind == Token::Kind::identifier && t.text == "constexpr") &&
          !(punct && t.text == "("))
        controlKeywordPending_ = false;

      if (punct && t.text == ";") {
        note(t);
        finish();
      } else if (punct && (t.text == "(" || t.text == "[")) {
        const Token* after = &t + 1 < tokens_.data() + tokens_.size() ? &t + 1 : nullptr;
        // `[]` captures nothing, `[[` opens an attribute.
        if (t.text == "[" && introducesLambda(previous) && after && after->text != "]" && after->text != "[")
          current_.capturingLambdas.push_back(t.line);
        // Ending the statement here and again at the matching ")" isolates the header. In "if
        // (co_await f()) x = a ? b : c;" the await and the "?" fall into different statements, and
        // nothing is reported.
        const bool header = t.text == "(" && controlKeywordPending_;
        controlKeywordPending_ = false;
        if (header) finish();
        note(t);
        groups_.push_back(header);
      } else if (punct && (t.text == ")" || t.text == "]")) {
        note(t);
        const bool header = !groups_.empty() && groups_.back();
        if (!groups_.empty()) groups_.pop_back();
        if (header) finish();
        if (t.text == ")") current_.trailingReturn = false;
      } else if (punct && t.text == "{") {
        if (opensBlock(previous)) {
          // Sets the interrupted statement and its open groups aside. In "co_await run([&] {
          // return a ? b : c; });" the "?" belongs to the body, which does not suspend, while the
          // lambda is reported with the outer statement.
          blocks_.push_back({true, current_, groups_});
          current_ = Statement{};
          groups_.clear();
        } else {
          note(t);
          blocks_.push_back({false, {}, {}});
        }
      } else if (punct && t.text == "}") {
        if (!blocks_.empty() && blocks_.back().block) {
          finish();
          current_ = blocks_.back().outer;
          groups_ = blocks_.back().outerGroups;
          // An outer statement without tokens must stay empty, or it would have a last line and no
          // first one.
          if (current_.firstLine) current_.lastLine = t.line;
        } else {
          note(t);
        }
        if (!blocks_.empty()) blocks_.pop_back();
      } else {
        note(t);
        if (punct && t.text == "?") current_.conditionals.push_back(t.line);
        if (punct && t.text == "->") current_.trailingReturn = true;
        if (t.kind == Token::Kind::identifier) {
          // Keeps the line of the first await; later ones in the statement leave it alone.
          if ((t.text == "co_await" || t.text == "co_yield") && !current_.awaitLine) current_.awaitLine = t.line;
          if (isOneOf(t.text, {"if", "while", "for", "switch", "catch"})) controlKeywordPending_ = true;
          if (isOneOf(t.text, {"class", "struct", "union", "enum", "namespace", "extern"}))
            current_.declaresType = true;
        }
      }
      previous = &t;
    }
    // Judges a last statement that has no closing ";" or brace.
    finish();
    return findings_;
  }

 private:
  struct Brace {
    bool block;
    Statement outer;  // the statement a block interrupts, taken up again after it
    std::vector<bool> outerGroups;
  };

  void note(const Token& t) {
    if (!current_.firstLine) current_.firstLine = t.line;
    current_.lastLine = t.line;
  }

  // A body of statements rather than a braced initialiser.
  bool opensBlock(const Token* previous) const {
    if (!previous) return true;
    const std::string_view p = previous->text;
    // "-> Task<int> {" opens a body because of the trailing return, whereas the brace in
    // "std::vector<int>{1, 2}" also follows ">" but starts an initialiser. After "(", "," or "="
    // it is an initialiser too, unless the statement declares a type.
    if (previous->kind == Token::Kind::punctuator)
      return isOneOf(p, {")", "]", ";", "{", "}", ":"}) || (p == ">" && current_.trailingReturn) ||
             current_.declaresType;
    if (previous->kind == Token::Kind::identifier &&
        isOneOf(p, {"else", "do", "try", "mutable", "noexcept", "const", "override", "final", "volatile"}))
      return true;
    return current_.declaresType || current_.trailingReturn;
  }

  // A `[` that begins a lambda rather than a subscript or an attribute.
  static bool introducesLambda(const Token* previous) {
    if (!previous) return true;
    if (previous->kind == Token::Kind::number) return false;
    // After a name, as in items[i], the bracket is a subscript; after these keywords an expression
    // begins, so it can be a lambda.
    if (previous->kind == Token::Kind::identifier)
      return isOneOf(previous->text, {"co_await", "co_yield", "co_return", "return"});
    return !isOneOf(previous->text, {")", "]", ">", "["});
  }

  bool allowed(const Statement& s) const {
    for (const Comment& c : comments_)
      if (c.lastLine >= s.firstLine - 1 && c.firstLine <= s.lastLine &&
          c.text.find(kAllowMarker) != std::string_view::npos)
        return true;
    return false;
  }

  // Reports when the statement has both an await and a temporary, then always resets it. Calls on
  // an empty statement are harmless, since its awaitLine is 0. groups_ is left alone, because a
  // ";" inside a for header ends a statement while the parenthesis is still open.
  void finish() {
    const bool found = !current_.conditionals.empty() || !current_.capturingLambdas.empty();
    if (current_.awaitLine && found && !allowed(current_)) {
      for (int line : current_.conditionals)
        findings_.push_back({Finding::Kind::conditional, line, current_.awaitLine});
      for (int line : current_.capturingLambdas)
        findings_.push_back({Finding::Kind::capturingLambda, line, current_.awaitLine});
    }
    current_ = Statement{};
  }

  const std::vector<Token>& tokens_;
  const std::vector<Comment>& comments_;
  Statement current_;
  std::vector<bool> groups_;  // open ( and [, true for the header of a control statement
  std::vector<Brace> blocks_;
  bool controlKeywordPending_ = false;
  std::vector<Finding> findings_;
};

}  // namespace

std::vector<Finding> temporariesInSuspendingStatements(std::string_view source) {
  Lexer lexer(source);
  lexer.run();
  std::vector<Finding> found = Scanner(lexer.tokens, lexer.comments).run();
  std::stable_sort(found.begin(), found.end(), [](const Finding& a, const Finding& b) { return a.line < b.line; });
  return found;
}

// The line after the path is that of the temporary and the one in brackets that of the await; they
// differ when the statement spans several lines.
std::string describe(const std::string& path, const Finding& finding) {
  const std::string where = path + ":" + std::to_string(finding.line) + ": ";
  const std::string suspends = " in a statement that suspends (line " + std::to_string(finding.awaitLine) + "); ";
  if (finding.kind == Finding::Kind::capturingLambda)
    return where + "a lambda with captures" + suspends + "make it a named local before the co_await";
  return where + "a conditional operator" + suspends + "compute its value into a named local before the co_await";
}

}  // namespace source_checks
