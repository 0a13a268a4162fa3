#pragma once
// A general channel's page: the banner carousel, then each subject's header and
// grid of cards, loaded page by page through the load tag at the end.

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class BannerCarousel;
class GeneralBuilder;
class RefreshIndicator;
namespace platform {
class GridSliver;
class ScrollView;
class Sliver;
}  // namespace platform

class PlusPage : public QWidget {
  Q_OBJECT

 public:
  explicit PlusPage(GeneralBuilder* builder, QWidget* parent = nullptr);
  ~PlusPage() override;

  platform::ScrollView* scrollView() const { return scroll_; }
  GeneralBuilder* builder() const { return builder_; }
  BannerCarousel* carousel() const;
  // Where the sticky section headers pin, from the channel's top: right under the
  // home header, which floats over the channel's top and changes its height.
  void setStickyTop(double top);

 private:
  void rebuild();
  void updateSections();
  void makeSection(int index, std::vector<std::unique_ptr<platform::Sliver>>& out);
  void followEntries(int index);
  void resetSlides();

  QPointer<GeneralBuilder> builder_;
  QString channelCode_;
  RefreshIndicator* indicator_;
  platform::ScrollView* scroll_;
  QPointer<BannerCarousel> carousel_;
  bool rebuildScheduled_ = false;
  std::optional<double> stickyTop_;
  std::vector<int> shown_;                      // the subjects with a section, in order
  std::map<int, platform::GridSliver*> grids_;  // their grids, owned by the scroll view
};

// The "更多" page of a subject: its title over a paging grid of its cards.
class MoreWidget : public QWidget {
  Q_OBJECT

 public:
  MoreWidget(QString title, QString callParam, QString callName, QString httpMethod, qint64 clientCacheType,
             QWidget* parent = nullptr);
};
