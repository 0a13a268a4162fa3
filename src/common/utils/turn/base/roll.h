#pragma once
// What turns or scrolls the text of one reader mode: the selection menu stops it
// while text is selected, the panel's jumps ask whether it is still moving.

class Roll {
 public:
  virtual ~Roll() = default;

  // Turning or scrolling by the user allowed again / not allowed.
  virtual void enable() = 0;
  virtual void disable() = 0;
  // A turn or scroll is running.
  virtual bool ifUnderWay() const = 0;
  // The scroll offset that converts view points into text coordinates.
  virtual double getTrunPixels() const = 0;
  // The number of items the mode can show.
  virtual void setTotal(int total) = 0;
};
