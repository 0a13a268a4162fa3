/*
 * Loads the offers into one observable list shared by the whole run, and sends nickname changes.
 * Each load takes a number and a weak pointer to the controller's life token; after every wait it
 * checks them, so that a newer load or a close stops it. Pages read the list rather than the
 * controller's state.
 */
#include "pages/mine/mine_controller.h"

#include "common/services/user_service.h"
#include "common/utils/tools/detached.h"
#include "common/utils/tools/tips.h"
#include "data/repositories/payment_repository.h"
#include "data/repositories/user_repository.h"
#include "platform/logger.h"
#include "platform/services.h"

#include <exception>

const std::array<QColor, 4> MineController::colors = {QColor(0x7E, 0x57, 0xC2), QColor(0xFF, 0xD1, 0x80),
                                                      QColor(0x42, 0xA5, 0xF5), QColor(0x9C, 0xCC, 0x65)};

MineController::~MineController() { onClose(); }

platform::Observable<QList<GalleryDemo>>& MineController::carouselItems() {
  return platform::Services::findOrMake<platform::Observable<QList<GalleryDemo>>>();
}

QList<GalleryDemo> MineController::cardsOf(const QueryVipBuyRespones& answer) {
  QList<GalleryDemo> recommended, others;
  // The index counts skipped offers too, so a tint stays with its place. With offer 0 plain, 1
  // untitled and 2 recommended, the result is 2 then 0, in colours 2 and 0.
  for (qsizetype i = 0; i < answer.options.size(); ++i) {
    const VipBuyOptionVO& o = answer.options[i];
    if (!o.id || !o.title || !o.duration || !o.recommend) continue;
    GalleryDemo card{o.amount.value_or(0),
                     *o.id,
                     *o.title,
                     *o.recommend,
                     *o.duration,
                     Tips::toUnit(o.amount),
                     o.saleTips,
                     o.saveTips,
                     colors[std::size_t(i % 4)],
                     o};
    (card.recommend ? recommended : others) << card;
  }
  return recommended + others;
}

void MineController::refresh() {
  userService_.requestProfileRefresh(UserService::kMineRefreshProfileDelayMs);
  if (carouselItems().value().isEmpty()) detached(loadData(), QStringLiteral("membership offers"));
}

QCoro::Task<> MineController::loadData() {
  const quint64 mine = ++subscription_;
  const std::weak_ptr<bool> alive = alive_;
  // A count and not a flag, as a replaced load notices only at its next item and so overlaps the
  // new one.
  ++loading_;
  try {
    auto offers = PaymentRepository::queryVipBuy();
    auto it = co_await offers.begin();
    while (it != offers.end()) {
      // A newer subscription or the controller's close ends this one.
      if (alive.expired()) co_return;
      if (mine != subscription_) break;
      carouselItems().set(cardsOf(*it));
      co_await ++it;
    }
  } catch (const std::exception& error) {
    // A failure keeps the cards already published.
    logger().info(QStringLiteral("membership offers failed: ") + QString::fromUtf8(error.what()));
  }
  if (!alive.expired()) --loading_;
}

void MineController::onClose() {
  // Ends running loads at their next step. The token is not made again, so a load started later
  // publishes nothing.
  ++subscription_;
  alive_.reset();
}

QCoro::Task<bool> MineController::changeNickname(QString nickname) {
  // The service is reached through this local after the wait, so the rest does not depend on the
  // controller's members.
  UserService& user = userService_;
  if (!user.isLogin() || !user.userId()) co_return false;
  if (nickname == user.profile().nickname.value_or(QString())) co_return false;
  const QString userId = *user.userId();
  ResponseInfo answer;
  try {
    EditUserInfoRequest request{.userId = userId, .nickname = nickname};
    answer = co_await UserRepository::editUserInfoAnswer(std::move(request));
  } catch (const std::exception& error) {
    logger().info(QStringLiteral("nickname change failed: ") + QString::fromUtf8(error.what()));
    co_return false;
  }
  // A refusal, or another user by now, keeps the stored profile as it is.
  if (answer.code != 200 || !user.isLogin() || user.userId() != userId) co_return false;
  // Copied only now, so that profile changes made during the wait are not overwritten.
  QvUser profile = user.profile();
  profile.nickname = nickname;
  user.saveProfile(profile);
  co_return true;
}
