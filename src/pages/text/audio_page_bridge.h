#pragma once
// Where the novel reader meets the player: it hands the bridge its pages and its
// jump, asks it to follow the spoken text and to start listening from a place,
// and its page views listen to the spoken position. The listening side fills
// this in; until then the reader runs with the do-nothing bridge.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class JumpCharacter;
class Paragraphs;
class ReadBookController;
class Section;

// The paragraph being spoken: its page and its section (or part of it on that page).
struct PageIndexChanged {
  Paragraphs* page = nullptr;
  Section* section = nullptr;
  int beginIndex = 0;
  int endIndex = 0;
};

class AudioPageBridge : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~AudioPageBridge() override = default;

  // The pages of every loaded chapter, after each conversion.
  virtual void setPages(std::vector<Paragraphs*> pages) = 0;
  virtual const std::vector<Paragraphs*>& pages() const = 0;
  // The active mode's jump to a character; null while no mode is active.
  virtual void setJumpCharacter(JumpCharacter* jump) = 0;
  // Starts following the player's spoken position (replacing an earlier follow).
  virtual void followAlong() = 0;
  // Starts listening to `text` from `offset`.
  virtual void tuneIn(const QString& text, int offset) = 0;
  // After the chapter was laid out again (new font size, new mode): marks the place
  // being spoken on the new pages and, following along, turns to it. False when the
  // view was not moved, so the reader restores its own place.
  virtual bool showSpokenPlace() = 0;

  // Made for every reader; the listening side replaces the maker at start-up.
  using Factory = std::function<std::unique_ptr<AudioPageBridge>(ReadBookController* controller)>;
  static void setFactory(Factory factory);
  static std::unique_ptr<AudioPageBridge> create(ReadBookController* controller);

 signals:
  // The spoken position moved.
  void pageIndexChanged(const PageIndexChanged& event);
};

// Follows nothing and plays nothing.
class NoAudioPageBridge final : public AudioPageBridge {
 public:
  using AudioPageBridge::AudioPageBridge;
  void setPages(std::vector<Paragraphs*> pages) override { pages_ = std::move(pages); }
  const std::vector<Paragraphs*>& pages() const override { return pages_; }
  void setJumpCharacter(JumpCharacter*) override {}
  void followAlong() override {}
  void tuneIn(const QString&, int) override {}
  bool showSpokenPlace() override { return false; }

 private:
  std::vector<Paragraphs*> pages_;
};
