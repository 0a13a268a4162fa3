#pragma once
// The reader's text style and strut. Unset fields inherit from the style they
// are merged onto, so a span style only says what it changes.

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

struct TextStyle {
  std::optional<QString> fontFamily;
  std::optional<double> fontSize;
  std::optional<int> fontWeight;  // 100..900, 400 regular
  std::optional<double> letterSpacing;
  std::optional<QColor> color;
  std::optional<QColor> backgroundColor;
  std::optional<bool> underline;

  // This style with every field that other sets taken from other.
  TextStyle merge(const TextStyle& other) const;
  // The font that lays this style out (family, pixel size, weight, letter spacing).
  QFont toFont() const;

  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// Line metrics forced on every line: each line is fontSize x height high plus
// leading x fontSize, the leading split evenly above and below.
struct StrutStyle {
  std::optional<double> fontSize;
  std::optional<double> height;
  std::optional<double> leading;
  bool forceStrutHeight = false;

  friend bool operator==(const StrutStyle&, const StrutStyle&) = default;
};
