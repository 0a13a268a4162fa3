#pragma once
// How a reading mode moves: by scroll offset in a list, by page in a page view.

class Jump {
 public:
  virtual ~Jump() = default;
  // percent 1 is the start of the current chapter (or of the loaded list), 100 its end.
  virtual void jumpTo(double percent) = 0;
  // direction -1 forward (further into the book), +1 back.
  virtual void jumpToPixelOrPage(int direction, double distance) = 0;
  // The view is still moving.
  virtual bool ifUnderWay() const = 0;
};

// The novel modes also move to a character of the chapter text.
class JumpCharacter {
 public:
  virtual ~JumpCharacter() = default;
  virtual void jumpToCharacter(int offset) = 0;
};
