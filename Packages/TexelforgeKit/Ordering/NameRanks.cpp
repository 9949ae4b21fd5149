#include "TexelforgeKit/Ordering/NameRanks.h"

#include "RADIdu/Concurrency/ParallelLoop.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_set>

namespace texelforgekit {

namespace {

// Qt collates the C locale by plain code units, ignoring the case and numeric modes; the file manager's
// order holds there too, so the C locale collates as the root collation (which English uses).
QLocale collationLocale(const QLocale& locale) {
    return locale.language() == QLocale::C ? QLocale(QLocale::English) : locale;
}

QCollator standardCollator(const QLocale& locale) {
    QCollator collator(collationLocale(locale));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}

// A collator is not safe to share between threads (it sets itself up on first use), so each thread keeps
// its own, made again when the default locale changes.
const QCollator& threadCollator() {
    struct Cache {
        QLocale locale;
        QCollator collator = standardCollator(locale);
    };
    thread_local Cache cache;
    const QLocale current;
    if (current != cache.locale) {
        cache.locale = current;
        cache.collator = standardCollator(current);
    }
    return cache.collator;
}

// Names per parallel task when sort keys are made.
constexpr std::size_t keysPerTask = 512;

std::weak_ordering ordering(int comparison) {
    if (comparison < 0) return std::weak_ordering::less;
    if (comparison > 0) return std::weak_ordering::greater;
    return std::weak_ordering::equivalent;
}

} // namespace

NameRanks::NameRanks(const std::vector<std::string>& names) {
    std::vector<std::string> distinct;
    distinct.reserve(names.size());
    {
        // Views of the caller's names: only the distinct ones are copied.
        std::unordered_set<std::string_view> seen;
        seen.reserve(names.size());
        for (const auto& name : names) {
            if (seen.insert(name).second) distinct.push_back(name);
        }
    }
    // Sort keys turn the n log n collations of the sort into byte comparisons. They are made on all cores
    // for a large WAD, each thread with its own collator.
    std::vector<std::optional<QCollatorSortKey>> madeKeys(distinct.size());
    const std::size_t chunks = (distinct.size() + keysPerTask - 1) / keysPerTask;
    const auto makeKeys = [&](std::size_t chunk) {
        const QCollator& collator = threadCollator();
        const std::size_t end = std::min(distinct.size(), (chunk + 1) * keysPerTask);
        for (std::size_t i = chunk * keysPerTask; i < end; ++i)
            madeKeys[i].emplace(collator.sortKey(QString::fromStdString(distinct[i])));
    };
    if (chunks > 1) {
        radidu::parallelFor(chunks, makeKeys);
    } else if (chunks == 1) {
        makeKeys(0);
    }
    std::vector<QCollatorSortKey> keys;
    keys.reserve(distinct.size());
    for (auto& key : madeKeys)
        keys.push_back(std::move(*key));

    std::vector<std::size_t> order(distinct.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a].compare(keys[b]) < 0; });

    ranks_.reserve(distinct.size());
    std::int64_t rank = 0;
    for (std::size_t at = 0; at < order.size(); ++at) {
        if (at > 0 && keys[order[at - 1]].compare(keys[order[at]]) != 0) ++rank;
        ranks_.emplace(std::move(distinct[order[at]]), rank);
    }
}

std::optional<std::int64_t> NameRanks::rank(const std::string& name) const {
    const auto found = ranks_.find(name);
    if (found == ranks_.end()) return std::nullopt;
    return found->second;
}

std::weak_ordering NameRanks::compare(const std::string& a, const std::string& b) const {
    const auto rankA = ranks_.find(a);
    const auto rankB = ranks_.find(b);
    if (rankA != ranks_.end() && rankB != ranks_.end()) return rankA->second <=> rankB->second;
    return localizedStandardCompare(a, b);
}

std::weak_ordering NameRanks::localizedStandardCompare(const std::string& a, const std::string& b) {
    return ordering(threadCollator().compare(QString::fromStdString(a), QString::fromStdString(b)));
}

} // namespace texelforgekit
