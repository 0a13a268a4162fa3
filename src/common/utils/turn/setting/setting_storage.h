#pragma once
// The novel reader's three settings and their stored form under "turn_storage":
// {"color": 32-bit ARGB, "fontSize": real, "turnPagesWay": 0 cover, 1 curl, 2 scroll}.

#include <QCoro/QCoroTask>
#include <QString>
#include <QtGlobal>

#include <optional>

// How the novel reader turns its pages, as "turnPagesWay" stores it.
enum class TurnPagesWay { cover = 0, curl = 1, scroll = 2 };

struct SettingStorage {
  static constexpr quint32 kDefaultColor = 0xFFFFE0B2;  // light orange
  static constexpr double kDefaultFontSize = 20;
  static constexpr int kCover = static_cast<int>(TurnPagesWay::cover);
  static constexpr int kCurl = static_cast<int>(TurnPagesWay::curl);
  static constexpr int kVertical = static_cast<int>(TurnPagesWay::scroll);

  quint32 color = kDefaultColor;
  double fontSize = kDefaultFontSize;
  int turnPagesWay = kVertical;  // always one of TurnPagesWay

  TurnPagesWay way() const { return static_cast<TurnPagesWay>(turnPagesWay); }

  // None when the text is not the whole object with its types, or names no turn way.
  static std::optional<SettingStorage> fromJson(const QString& text);
  QString toJson() const;

  friend bool operator==(const SettingStorage&, const SettingStorage&) = default;
};

class SettingStorageManager {
 public:
  static inline const QString kKey = QStringLiteral("turn_storage");

  // The stored settings; the defaults when nothing usable is stored.
  static SettingStorage load();
  // Replaces the given values in the stored settings and writes the whole object back.
  static QCoro::Task<bool> set(std::optional<quint32> color, std::optional<double> fontSize,
                               std::optional<int> turnPagesWay);
};
