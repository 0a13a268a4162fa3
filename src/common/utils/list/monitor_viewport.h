#pragma once
// Watches the mounted entries of the comic's vertical list: which one shows most
// (its chapter becomes current and its place is saved), and where each chapter
// ends in the list (the base of the place saved for the chapter after it).

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

struct ContextCache {
  int listIndex = 0;          // the entry's position in the entry list
  QPointer<QWidget> context;  // the entry's view
  int chapterIndex = 0;
  bool last = false;  // the chapter's last image or PDF page
};

struct ChapterReadOffset {
  double offset = 0;  // the list offset at which the chapter after it starts
};

class MonitorViewport {
 public:
  static constexpr double kChapterEndGap = 80;
  static constexpr double kMinVisible = 3;

  // Replaces an older record under the same position.
  void put(int listIndex, ContextCache cache);
  void clear();
  bool isEmpty() const { return contexts_.empty(); }

  // Records where chapters end, for every last entry now mounted.
  void monitorChapterIntervalPosition(double pixels);
  std::optional<ChapterReadOffset> findMonitorChapterStartPosition(int chapterIndex) const;
  // The entry that shows most in a view of `height`; forgets unmounted ones.
  std::optional<ContextCache> monitorViewport(double height);

  // The view's box in its window's coordinates; none when unmounted.
  static std::optional<QRectF> findRect(const ContextCache& cache);

 private:
  std::map<int, ContextCache> contexts_;
  std::vector<int> order_;  // positions in the order they were put
  std::map<int, ChapterReadOffset> chapterEnds_;
};
