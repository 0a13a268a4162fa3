#pragma once
// The server's page configuration: the bottom tabs, their home channels with
// banners and subjects, and the per-page settings of the shelf and mine pages.

#include "data/entities/wire/record.h"

struct PageConfigRequest {
  std::optional<QString> mobileId;
  std::optional<QString> channelId;
  std::optional<QString> version;

  wire::Json toJson() const;  // "mobileId", "channelId", "version"
  QString toString() const;
};

struct Banner {
  std::optional<QString> channelCode;
  std::optional<QString> picUrl;
  std::optional<qint64> sort;
  std::optional<QString> linkUrl;  // book type code, "/", book id
  std::optional<qint64> linkType;
  std::optional<QString> note;

  static wire::Decoded<Banner> fromJson(const wire::Json& json);  // fails on null
  static wire::Decoded<QList<Banner>> listFromJson(const wire::Json& list);
  wire::Json toJson() const;
  QString toString() const;

  friend bool operator==(const Banner&, const Banner&) = default;
};

// A section of a home channel that names the endpoint filling it.
struct Subject {
  std::optional<QString> callParam;   // JSON text of the section's request parameters
  std::optional<QString> callName;    // endpoint path after "portal/"
  std::optional<QString> httpMethod;  // "post", else GET
  std::optional<qint64> maxLength;
  std::optional<qint64> pageSize;
  std::optional<QString> title;
  std::optional<qint64> titleDing;
  std::optional<qint64> titleMore;
  std::optional<qint64> sort;
  std::optional<qint64> clientCacheType;  // 0 or empty: answers may come from the response cache

  static wire::Decoded<Subject> fromJson(const wire::Json& json);  // fails on null
  static wire::Decoded<QList<Subject>> listFromJson(const wire::Json& list);
  wire::Json toJson() const;
  QString toString() const;

  friend bool operator==(const Subject&, const Subject&) = default;
};

struct VwChannelVO {
  std::optional<QString> channelName;
  std::optional<qint64> channelType;  // 1 general, 2 rank
  std::optional<QString> parentCode;
  std::optional<QString> channelCode;
  std::optional<qint64> bannerType;  // 0 or empty none, 1 cover-shaped slides, else full width
  QList<Banner> banner;
  QList<Subject> subjects;
  QList<VwChannelVO> children;

  static wire::Decoded<VwChannelVO> fromJson(const wire::Json& json);  // fails on null
  static wire::Decoded<QList<VwChannelVO>> listFromJson(const wire::Json& list);
  wire::Json toJson() const;
  QString toString() const;

  // Defined where the type is complete: the list of children compares its elements.
  friend bool operator==(const VwChannelVO&, const VwChannelVO&);
};

struct MyPageConfig {
  std::optional<qint64> ifPaid;        // 0 hides the paid parts of the mine page
  std::optional<qint64> showDownload;  // 0 hides the download records entry

  static wire::Decoded<MyPageConfig> fromJson(const wire::Json& json);  // null gives an empty record
  wire::Json toJson() const;
  QString toString() const;

  friend bool operator==(const MyPageConfig&, const MyPageConfig&) = default;
};

struct ImportPageConfig {
  std::optional<qint64> bookQuantity;
  std::optional<qint64> chapterQuantity;
  std::optional<qint64> restriction;

  static wire::Decoded<ImportPageConfig> fromJson(const wire::Json& json);  // null gives an empty record
  wire::Json toJson() const;
  QString toString() const;

  friend bool operator==(const ImportPageConfig&, const ImportPageConfig&) = default;
};

// One bottom tab.
struct VwPageVO {
  std::optional<QString> pageCode;
  std::optional<QString> pageName;
  std::optional<qint64> pageType;  // 1 home, 2 local shelf, 3 shelf, else mine
  std::optional<qint64> sort;
  std::optional<qint64> needLogin;
  QList<VwChannelVO> vwChannelVOS;
  ImportPageConfig importPageConfig;
  MyPageConfig myPageConfig;

  static wire::Decoded<VwPageVO> fromJson(const wire::Json& json);  // null gives an empty record
  static wire::Decoded<QList<VwPageVO>> listFromJson(const wire::Json& list);
  wire::Json toJson() const;
  QString toString() const;

  friend bool operator==(const VwPageVO&, const VwPageVO&) = default;
};

struct PageConfigResponse {
  QList<VwPageVO> vwPageVOS;

  static wire::Decoded<PageConfigResponse> fromJson(const wire::Json& json);  // null gives an empty record
  wire::Json toJson() const;
  QString toString() const;

  friend bool operator==(const PageConfigResponse&, const PageConfigResponse&) = default;
};

// An entry of the login answer's menus; it keeps nothing.
struct Menu {
  static wire::Decoded<Menu> fromJson(const wire::Json& json);  // null gives an empty record
  static wire::Decoded<QList<Menu>> listFromJson(const wire::Json& list);

  friend bool operator==(const Menu&, const Menu&) = default;
};
