#pragma once
// The state of each home channel for the whole run, kept by PlusHomeController:
// a general channel's subjects and banner slides, a rank channel's segments.

#include "common/utils/list/list_refresh.h"
#include "common/widgets/appbar_header_pages.h"
#include "data/entities/page_config.h"
#include "pages/home/load_list_helper.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class VwChannelBuilder : public QObject {
  Q_OBJECT

 public:
  explicit VwChannelBuilder(VwChannelVO channel, QObject* parent = nullptr)
      : QObject(parent), channel_(std::move(channel)) {}
  const VwChannelVO& channel() const { return channel_; }
  // Loads once; loads afresh.
  virtual QCoro::Task<> initData() = 0;
  virtual QCoro::Task<> loadList() = 0;

 private:
  VwChannelVO channel_;
};

// One banner slide.
struct Movies {
  NetworkImageRef imageProvider;
  QString bookId;      // part 1 of linkUrl
  QString linkPrefix;  // part 0, not used
  QString note;
  QString picUrl;

  // None for a banner without picture, link or note, or whose link has no "/".
  static std::optional<Movies> from(const Banner& banner);
};

class BannerBuilder : public QObject {
  Q_OBJECT

 public:
  enum class Kind { none, fraction, ordinary };
  static Kind kindOf(const std::optional<qint64>& bannerType);

  explicit BannerBuilder(const VwChannelVO& channel, QObject* parent = nullptr);
  Kind kind() const { return kind_; }
  const QList<Movies>& items() const { return items_; }
  // The current slide's picture (the home header follows it); null for the no-banner kind.
  HeaderImage* currentImage() const { return currentImage_; }
  // Back to the first slide.
  void resetLimit();
  void setCurrent(int index);

  // Cover-shaped slide size for a screen of `screen`: 11 : 15, at most 300 wide or 42 % of the height.
  static QSizeF fractionSlideSize(QSizeF screen);

 private:
  Kind kind_;
  QList<Movies> items_;
  HeaderImage* currentImage_ = nullptr;
};

class GeneralBuilder : public VwChannelBuilder, public ListRefresh {
  Q_OBJECT

 public:
  explicit GeneralBuilder(VwChannelVO channel, QObject* parent = nullptr);

  LoadListHelper* loadListHelper() const { return loadListHelper_; }
  BannerBuilder* bannerBuilder() const { return bannerBuilder_; }

  QCoro::Task<> initData() override;
  QCoro::Task<> loadList() override;
  bool isLast() const override { return loadListHelper_->isLast(); }
  QCoro::Task<bool> skipNext(RefreshType type) override;

 private:
  LoadListHelper* loadListHelper_;
  BannerBuilder* bannerBuilder_;
};

class PlusRankBuilder : public VwChannelBuilder {
  Q_OBJECT

 public:
  explicit PlusRankBuilder(VwChannelVO channel, QObject* parent = nullptr)
      : VwChannelBuilder(std::move(channel), parent) {}

  // Segment index to label; one subject per segment.
  const QMap<int, QString>& titles() const { return titles_; }
  const QList<Subject>& pages() const { return pages_; }

  QCoro::Task<> initData() override;
  QCoro::Task<> loadList() override;

 signals:
  void segmentsChanged();

 private:
  QMap<int, QString> titles_;
  QList<Subject> pages_;
};
