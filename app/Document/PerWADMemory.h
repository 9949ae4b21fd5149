#pragma once
// A small setting that belongs to one WAD file (its game, the window's gamma, its connected maps), kept in
// the settings store as one map under `key`: file path to [value, seconds since 1970]. Paths are never used
// as settings keys. At most `limit` files are remembered; the oldest entries go first. A stored value counts
// only when its type is exactly `Value`. Main thread only; throws nothing.

#include "Platform/Text.h"
#include "Support/SettingsStore.h"

#include <QDateTime>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace texelforge {

// How many files each of the program's memories keeps.
inline constexpr std::int64_t filesRemembered = 300;

template <typename Value> class PerWADMemory {
public:
    // Seconds since 1 January 1970, with fractions.
    using Clock = std::function<double()>;

    PerWADMemory(QString key, std::int64_t limit, SettingsStore& store, Clock now = &secondsSince1970)
        : key_(std::move(key)), limit_(limit), store_(&store), now_(std::move(now)) {}

    const QString& key() const { return key_; }
    std::int64_t limit() const { return limit_; }

    std::optional<Value> value(const std::optional<std::filesystem::path>& file) const {
        if (!file) return std::nullopt;
        const QVariant stored = store_->value(key_);
        if (stored.typeId() != QMetaType::QVariantMap) return std::nullopt;
        const QVariantMap entries = stored.toMap();
        const auto entry = entries.constFind(Text::fromPath(*file));
        if (entry == entries.constEnd() || entry->typeId() != QMetaType::QVariantList) return std::nullopt;
        const QVariantList pair = entry->toList();
        if (pair.isEmpty() || pair.front().metaType() != QMetaType::fromType<Value>()) return std::nullopt;
        return pair.front().template value<Value>();
    }

    // Remembers the value with the current time, or forgets the file for none; then drops the oldest entries
    // beyond the limit. The map is written back in every case.
    void set(const std::optional<Value>& value, const std::optional<std::filesystem::path>& file) {
        if (!file) return;
        const QVariant stored = store_->value(key_);
        QVariantMap entries = stored.typeId() == QMetaType::QVariantMap ? stored.toMap() : QVariantMap();
        const QString path = Text::fromPath(*file);
        if (value)
            entries.insert(path, QVariantList{QVariant::fromValue(*value), QVariant(now_())});
        else
            entries.remove(path);

        const auto excess = static_cast<std::int64_t>(entries.size()) - limit_;
        if (excess > 0) {
            std::vector<std::pair<double, QString>> byAge;
            byAge.reserve(static_cast<std::size_t>(entries.size()));
            for (auto it = entries.cbegin(); it != entries.cend(); ++it)
                byAge.emplace_back(timeStamp(*it), it.key());
            std::stable_sort(byAge.begin(), byAge.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (std::int64_t i = 0; i < excess; ++i)
                entries.remove(byAge[static_cast<std::size_t>(i)].second);
        }
        store_->setValue(key_, entries);
    }

    // The last element of an entry read as a number; 0 for anything else, so malformed entries go first.
    static double timeStamp(const QVariant& entry) {
        if (entry.typeId() != QMetaType::QVariantList) return 0;
        const QVariantList pair = entry.toList();
        if (pair.isEmpty()) return 0;
        switch (pair.back().typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return pair.back().toDouble();
        default:
            return 0;
        }
    }

    static double secondsSince1970() {
        return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    }

private:
    QString key_;
    std::int64_t limit_;
    SettingsStore* store_;
    Clock now_;
};

} // namespace texelforge
