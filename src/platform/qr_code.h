#pragma once
// QR codes: the modules of a code for some text, and drawing them.

#include <QByteArray>
#include <QColor>

#include <optional>
#include <vector>

class QPainter;
class QRectF;

namespace platform {

class QrCode {
 public:
  // The bytes in byte mode at error correction level L, in the smallest version
  // that holds them; none when they do not fit in any.
  static std::optional<QrCode> encode(const QByteArray& bytes);

  // Modules along a side.
  int size() const { return size_; }
  bool isDark(int x, int y) const { return modules_[static_cast<size_t>(y * size_ + x)]; }

  // Dark modules on what is already there, filling `target` (no quiet zone);
  // module edges fall on whole pixels so that no seams show between them.
  void paint(QPainter& painter, const QRectF& target, const QColor& dark = Qt::black) const;

 private:
  int size_ = 0;
  std::vector<bool> modules_;
};

}  // namespace platform
