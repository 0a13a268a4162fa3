/*
 * Shares a picture by decoding it from its path and putting the pixels on the clipboard, behind
 * one replaceable sharer that both static functions reach through the same holder.
 */
#include "platform/share.h"

#include "platform/replaceable.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

namespace platform {
namespace {

class ClipboardShare final : public Share {
 public:
  QCoro::Task<bool> shareImage(QString path) override {
    const QImage image(path);
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Returning before setImage leaves the clipboard's present content alone when the file cannot
    // be decoded.
    if (image.isNull() || !clipboard) co_return false;
    clipboard->setImage(image);
    co_return true;
  }
};

using InstalledShare = Replaceable<Share, ClipboardShare>;

}  // namespace

Share& Share::instance() { return InstalledShare::instance(); }

void Share::install(std::unique_ptr<Share> share) { InstalledShare::install(std::move(share)); }

}  // namespace platform
