#pragma once
// A general channel's subjects and their pager: only the first unfinished subject
// loads, one page at a time, and the next starts when it is finished. The load tag
// at the end of the shown list asks for each page.

#include "common/utils/list/body_entitys.h"
#include "common/utils/list/list_refresh.h"
#include "data/entities/class_page.h"
#include "data/entities/page_config.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <vector>

// One subject with its defaults applied, and its shown entries.
struct ClassPageSubject {
  static constexpr qint64 kDefaultMaxLength = 500;
  static constexpr qint64 kDefaultPageSize = 20;

  QString title;
  std::optional<QString> callName;
  std::optional<QString> callParam;
  std::optional<QString> httpMethod;
  qint64 maxLength = kDefaultMaxLength;  // −1: no cap
  qint64 pageSize = kDefaultPageSize;
  qint64 clientCacheType = 0;
  bool sticky = false;
  bool more = false;
  bool finished = false;
  std::shared_ptr<BodyEntitys> entitys = std::make_shared<BodyEntitys>();

  static ClassPageSubject from(const Subject& subject);
};

// The entry of one card in a subject's grid.
class ClassPageSubjectBuilder : public ItemBuilder {
 public:
  ClassPageSubjectBuilder(QString channelCode, ClassPage classPage)
      : channelCode_(std::move(channelCode)), classPage_(std::move(classPage)) {}
  // The book card, reporting its visible fraction for the channel's exposure.
  QWidget* builder(QWidget* parent, int index, double screenWidth) override;
  const ClassPage& classPage() const { return classPage_; }
  const QString& channelCode() const { return channelCode_; }

 private:
  QString channelCode_;
  ClassPage classPage_;
};

class LoadListHelper : public QObject {
  Q_OBJECT

 public:
  // Loads page `pageNum` of a subject; the home repository by default.
  using PageLoader = std::function<QCoro::Task<ClassPageResponse>(qint64 pageNum, const ClassPageSubject& subject)>;

  LoadListHelper(ListRefresh* generalBuilder, VwChannelVO channel, QObject* parent = nullptr);

  const VwChannelVO& channel() const { return channel_; }
  std::vector<ClassPageSubject>& subjects() { return subjects_; }
  bool isLast() const { return isLast_; }
  qint64 pageNum() const { return pageNum_; }
  bool started() const { return started_; }
  bool isLoading() const { return loading_; }
  void setPageLoader(PageLoader loader) { loader_ = std::move(loader); }

  // Loads the next page of the first unfinished subject. Answers false when it failed (the
  // same page is asked next time) or when a load is already out (no second request starts).
  QCoro::Task<bool> loadMore();
  // Page 1 again: every subject emptied and unfinished; an answer still out is dropped.
  void rest();
  void pageNumLimit(const ClassPageResponse& answer, ClassPageSubject& subject);
  std::vector<BodyEntitys::Entry> conver2Builder(const QList<ClassPage>& cards) const;
  void removeTag(std::size_t subjectIndex);

 signals:
  // A subject's entries changed (the page rebuilds its sections).
  void changed();

 private:
  ListRefresh* generalBuilder_;
  VwChannelVO channel_;
  std::vector<ClassPageSubject> subjects_;
  bool isLast_ = false;
  qint64 pageNum_ = 1;
  bool started_ = false;
  bool loading_ = false;
  quint64 generation_ = 0;
  PageLoader loader_;
};
