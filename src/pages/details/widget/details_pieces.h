#pragma once
// What the details page and its blocks are made of: labels in the page's fonts, the
// dividers between blocks and rows, and the box a cover fills.

#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>

class ElidedLabel;
class NetworkPicture;
class QFrame;
class QLabel;

namespace details_pieces {

// Our own texts: plain, never read as markup.
QLabel* plainLabel(const QString& text, int pixelSize, bool bold, QWidget* parent, const QString& name = QString());
// The book's own texts: cut with "…" inside the box the row gives them, whatever their length.
ElidedLabel* serverLabel(int pixelSize, bool bold, QWidget* parent, const QString& name = QString());
QFrame* divider(QWidget* parent);
// A block's part that goes: hidden at once, deleted back in the event loop (a press on
// it may be what is being handled).
void discard(QWidget* part);

// The cover filling its box: from the network for an address (decoded for the box),
// else from a local file.
class CoverBox : public QWidget {
 public:
  CoverBox(QString cover, int height, QWidget* parent);
  ~CoverBox() override;

  const QString& cover() const { return cover_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QString cover_;
  std::unique_ptr<NetworkPicture> picture_;
  QImage image_;
};

}  // namespace details_pieces
