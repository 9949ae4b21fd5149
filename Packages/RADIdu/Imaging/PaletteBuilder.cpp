#include "RADIdu/Imaging/PaletteBuilder.h"

#include "RADIdu/Concurrency/ParallelLoop.h"
#include "RADIdu/Imaging/LabSearchGrid.h"
#include "RADIdu/Model/Precondition.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <utility>

namespace radidu {

namespace {

using Lab = ColorSpace::Lab;

// Below this many items a loop runs on the calling thread; above it in chunks of this size.
constexpr std::size_t chunk = 8192;

void forChunks(std::size_t count, const std::function<void(std::size_t, std::size_t)>& body) {
    if (count <= chunk) {
        body(0, count);
        return;
    }
    parallelFor((count + chunk - 1) / chunk, [&](std::size_t c) {
        const std::size_t first = c * chunk;
        body(first, std::min(count, first + chunk));
    });
}

// A sample's OKLab coordinates and weight, kept beside its index so that the cut streams through memory.
struct Point {
    float l, a, b, w;
};

float coordinate(const Point& p, int axis) {
    return axis == 0 ? p.l : axis == 1 ? p.a : p.b;
}

// Unsigned keys in the order of the floats (no NaN here); −0 and +0 share a key, as they compare equal.
std::uint32_t orderKey(float v) {
    const auto bits = std::bit_cast<std::uint32_t>(v + 0.0f);
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

// A run of the cut's members: sample indices with their points, sorted and split in place.
struct Members {
    std::uint32_t* ids;
    Point* points;
    std::size_t count;
};

struct SortScratch {
    std::vector<std::uint64_t> pairs, pairs2;
    std::vector<std::uint32_t> ids;
    std::vector<Point> points;
};

// Sorts by one axis, keeping the order of equal values: a least-significant-digit radix sort, which is
// stable by construction.
// Below this many members a sort or a split runs on one thread.
constexpr std::size_t threadedRun = 131072;

// Runs body(part) for parts 0 ..< parts, on the pool when there is more than one.
void forParts(std::size_t parts, const std::function<void(std::size_t)>& body) {
    if (parts == 1)
        body(0);
    else
        parallelFor(parts, body);
}

void sortAlong(Members run, int axis, SortScratch& scratch, bool threaded) {
    const std::size_t n = run.count;
    if (n < 2) return;
    // A large run may be sorted by several threads, each reading and scattering its own stretch in order,
    // which keeps the sort stable.
    const std::size_t parts =
        threaded && n >= threadedRun ? std::clamp<std::size_t>(n / 32768, 1, parallelWidth()) : 1;
    const auto first = [&](std::size_t part) { return n * part / parts; };
    // Key and position together: sorting the pairs by key keeps equal keys in position order, and moves
    // 8 bytes per pass instead of the whole member.
    auto& pairs = scratch.pairs;
    pairs.resize(n);
    std::vector<std::uint8_t> disordered(parts, 0);
    forParts(parts, [&](std::size_t part) {
        bool ordered = true;
        for (std::size_t i = first(part); i < first(part + 1); ++i) {
            pairs[i] = std::uint64_t{orderKey(coordinate(run.points[i], axis))} << 32 | i;
            ordered = ordered && (i == first(part) || pairs[i - 1] < pairs[i]);
        }
        disordered[part] = !ordered;
    });
    bool sorted = std::find(disordered.begin(), disordered.end(), 1) == disordered.end();
    for (std::size_t part = 1; part < parts && sorted; ++part)
        sorted = pairs[first(part) - 1] < pairs[first(part)];
    if (sorted) return;
    auto& other = scratch.pairs2;
    other.resize(n);
    std::uint64_t* from = pairs.data();
    std::uint64_t* to = other.data();
    std::vector<std::array<std::uint32_t, 2048>> counts(parts);
    for (const int shift : {32, 43, 54}) {
        forParts(parts, [&](std::size_t part) {
            counts[part].fill(0);
            for (std::size_t i = first(part); i < first(part + 1); ++i)
                ++counts[part][(from[i] >> shift) & 2047];
        });
        std::array<std::uint32_t, 2048> total{};
        for (const auto& c : counts)
            for (std::size_t bucket = 0; bucket < total.size(); ++bucket)
                total[bucket] += c[bucket];
        if (std::find(total.begin(), total.end(), n) != total.end()) continue;
        // Each part writes its share of a bucket after the earlier parts' shares.
        std::uint32_t sum = 0;
        for (std::size_t bucket = 0; bucket < total.size(); ++bucket)
            for (auto& c : counts)
                sum += std::exchange(c[bucket], sum);
        forParts(parts, [&](std::size_t part) {
            auto& start = counts[part];
            for (std::size_t i = first(part); i < first(part + 1); ++i)
                to[start[(from[i] >> shift) & 2047]++] = from[i];
        });
        std::swap(from, to);
    }
    scratch.ids.resize(n);
    scratch.points.resize(n);
    forParts(parts, [&](std::size_t part) {
        for (std::size_t i = first(part); i < first(part + 1); ++i) {
            const auto at = static_cast<std::uint32_t>(from[i]);
            scratch.ids[i] = run.ids[at];
            scratch.points[i] = run.points[at];
        }
    });
    forParts(parts, [&](std::size_t part) {
        std::copy(scratch.ids.begin() + static_cast<std::ptrdiff_t>(first(part)),
                  scratch.ids.begin() + static_cast<std::ptrdiff_t>(first(part + 1)), run.ids + first(part));
        std::copy(scratch.points.begin() + static_cast<std::ptrdiff_t>(first(part)),
                  scratch.points.begin() + static_cast<std::ptrdiff_t>(first(part + 1)),
                  run.points + first(part));
    });
}

struct BoxStats {
    float priority = -1;
    int axis = 0;
};

BoxStats statsOf(const Point* p, std::size_t n, bool byError) {
    if (n <= 1) return {};
    std::array<float, 3> low{p->l, p->a, p->b}, high = low, sum{}, squares{};
    float total = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Point& q = p[i];
        total += q.w;
        for (int k = 0; k < 3; ++k) {
            const float x = coordinate(q, k);
            const auto at = static_cast<std::size_t>(k);
            low[at] = std::min(low[at], x);
            high[at] = std::max(high[at], x);
            const float wx = q.w * x;
            sum[at] += wx;
            squares[at] += wx * x;
        }
    }
    std::array<float, 3> measure;
    for (std::size_t k = 0; k < 3; ++k)
        measure[k] = byError ? squares[k] - sum[k] * sum[k] / total : high[k] - low[k];
    BoxStats stats;
    for (int k = 1; k < 3; ++k)
        if (measure[static_cast<std::size_t>(k)] > measure[static_cast<std::size_t>(stats.axis)])
            stats.axis = k;
    stats.priority =
        byError ? measure[0] + measure[1] + measure[2] : measure[static_cast<std::size_t>(stats.axis)];
    return stats;
}

std::size_t medianSplitOf(const Point* p, std::size_t n) {
    float total = 0;
    for (std::size_t i = 0; i < n; ++i)
        total += p[i].w;
    const float half = 0.5f * total;
    float running = 0;
    for (std::size_t i = 0; i < n; ++i) {
        running += p[i].w;
        if (running >= half) return std::min(i + 1, n - 1);
    }
    return n - 1;
}

std::size_t leastErrorSplitOf(const Point* p, std::size_t n, std::vector<float>& prefix, bool threaded) {
    if (n <= 2) return 1;
    // Per position: W, S (l, a, b) and Q, summed in member order (running sums kept in registers).
    prefix.resize(5 * (n + 1));
    float w = 0, l = 0, a = 0, b = 0, q = 0;
    std::fill_n(prefix.begin(), 5, 0.0f);
    for (std::size_t i = 0; i < n; ++i) {
        const Point& m = p[i];
        w += m.w;
        l += m.w * m.l;
        a += m.w * m.a;
        b += m.w * m.b;
        q += m.w * (m.l * m.l + m.a * m.a + m.b * m.b);
        float* to = prefix.data() + 5 * (i + 1);
        to[0] = w, to[1] = l, to[2] = a, to[3] = b, to[4] = q;
    }
    const auto error = [&](std::size_t from, std::size_t to) {
        const float* x = prefix.data() + 5 * from;
        const float* y = prefix.data() + 5 * to;
        const float dl = y[1] - x[1], da = y[2] - x[2], db = y[3] - x[3];
        return (y[4] - x[4]) - (dl * dl + da * da + db * db) / (y[0] - x[0]);
    };
    // The least total error, the lowest k among equal ones: each part finds its own, then the parts in order.
    const std::size_t parts = threaded && n >= threadedRun ? parallelWidth() : 1;
    std::vector<std::pair<float, std::size_t>> bests(parts);
    forParts(parts, [&](std::size_t part) {
        const std::size_t first = 1 + (n - 1) * part / parts, last = 1 + (n - 1) * (part + 1) / parts;
        std::size_t best = first;
        float bestError = error(0, first) + error(first, n);
        for (std::size_t k = first + 1; k < last; ++k) {
            const float e = error(0, k) + error(k, n);
            if (e < bestError) {
                best = k;
                bestError = e;
            }
        }
        bests[part] = {bestError, best};
    });
    auto best = bests[0];
    for (std::size_t part = 1; part < parts; ++part)
        if (bests[part].first < best.first) best = bests[part];
    return best.second;
}

std::vector<Point> pointsOf(std::span<const std::int64_t> members,
                            const std::vector<PaletteBuilder::Sample>& samples) {
    std::vector<Point> points;
    points.reserve(members.size());
    for (const std::int64_t m : members) {
        const auto& s = samples[static_cast<std::size_t>(m)];
        points.push_back({s.lab.l, s.lab.a, s.lab.b, s.weight});
    }
    return points;
}

// The outward lightness search shared by k-means: `at(position)` gives the centre at that position of the
// lightness order.
template <typename At>
std::int64_t nearestOutward(const Lab& sample, std::span<const float> lightness, const At& at) {
    const auto count = static_cast<std::int64_t>(lightness.size());
    const auto start = std::lower_bound(lightness.begin(), lightness.end(), sample.l);
    std::int64_t up = start - lightness.begin();
    std::int64_t down = up - 1;
    bool upOpen = up < count, downOpen = down >= 0;
    std::int64_t best = 0;
    float bestDistance = std::numeric_limits<float>::max();
    const auto examine = [&](std::int64_t position) {
        const float dl = lightness[static_cast<std::size_t>(position)] - sample.l;
        if (dl * dl > bestDistance) return false;
        const float distance = ColorSpace::squaredDistance(at(position), sample);
        if (distance < bestDistance) {
            best = position;
            bestDistance = distance;
        }
        return true;
    };
    while (upOpen || downOpen) {
        if (upOpen) upOpen = examine(up) && ++up < count;
        if (downOpen) downOpen = examine(down) && --down >= 0;
    }
    return best;
}

// The real squared distance, for bounds that must hold whatever the float rounding.
double squaredDistance(const Lab& x, const Lab& y) {
    const double dl = double{x.l} - y.l, da = double{x.a} - y.a, db = double{x.b} - y.b;
    return dl * dl + da * da + db * db;
}

// Σ w·lab / Σ w over the members in order.
template <typename Members>
Lab weightedMean(const Members& members, const std::vector<PaletteBuilder::Sample>& samples) {
    float total = 0, l = 0, a = 0, b = 0;
    for (const auto m : members) {
        const auto& s = samples[static_cast<std::size_t>(m)];
        total += s.weight;
        l += s.weight * s.lab.l;
        a += s.weight * s.lab.a;
        b += s.weight * s.lab.b;
    }
    return {l / total, a / total, b / total};
}

// encodedByte, with the values of ColorSpace::linearTable (all a decoded picture holds) looked up instead of
// computed: each encodes back to its own index.
class ByteEncoder {
public:
    ByteEncoder() {
        slots_.fill(Slot{empty, 0});
        const auto& table = ColorSpace::linearTable();
        for (std::size_t i = 0; i < table.size(); ++i) {
            const auto bits = std::bit_cast<std::uint32_t>(table[i]);
            std::size_t at = hash(bits);
            while (slots_[at].bits != empty)
                at = (at + 1) % slots_.size();
            slots_[at] = {bits, static_cast<std::uint8_t>(i)};
        }
    }

    std::uint8_t operator()(float value) const {
        const auto bits = std::bit_cast<std::uint32_t>(value);
        for (std::size_t at = hash(bits);; at = (at + 1) % slots_.size()) {
            if (slots_[at].bits == bits) return slots_[at].byte;
            if (slots_[at].bits == empty) return ColorSpace::encodedByte(value);
        }
    }

private:
    // A NaN pattern that no table entry has.
    static constexpr std::uint32_t empty = 0xFFFFFFFFu;
    struct Slot {
        std::uint32_t bits;
        std::uint8_t byte;
    };
    static std::size_t hash(std::uint32_t bits) { return (bits * 0x9E3779B1u) >> 22; }

    std::array<Slot, 1024> slots_;
};

} // namespace

std::string_view rawValue(PaletteBuilder::Method method) {
    switch (method) {
    case PaletteBuilder::Method::medianCut:
        return "medianCut";
    case PaletteBuilder::Method::varianceCut:
        return "varianceCut";
    case PaletteBuilder::Method::octree:
        return "octree";
    case PaletteBuilder::Method::kMeans:
        return "kMeans";
    }
    return {};
}

std::optional<PaletteBuilder::Method> paletteMethodFromRawValue(std::string_view raw) {
    using M = PaletteBuilder::Method;
    for (M method : {M::medianCut, M::varianceCut, M::octree, M::kMeans})
        if (rawValue(method) == raw) return method;
    return std::nullopt;
}

std::vector<PaletteBuilder::Sample> PaletteBuilder::samples(const LinearImage& image,
                                                            const std::vector<bool>* excluded) {
    const auto count = static_cast<std::size_t>(image.pixelCount());
    precondition(!excluded || excluded->size() == count, "an exclusion mask holds one flag per pixel");
    // Excluded pixels get a key above every colour.
    constexpr std::uint32_t none = 1u << 24;
    std::vector<std::uint32_t> keys(count);
    const float* pixels = image.pixels.data();
    static const ByteEncoder encode;
    forChunks(count, [&](std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i) {
            if (excluded && (*excluded)[i]) {
                keys[i] = none;
                continue;
            }
            const float* p = pixels + 3 * i;
            keys[i] = static_cast<std::uint32_t>(encode(p[0])) << 16 |
                      static_cast<std::uint32_t>(encode(p[1])) << 8 | encode(p[2]);
        }
    });
    // The distinct keys, in increasing order, without sorting: a bit per possible colour, then each
    // present colour's rank among the present ones (a running count of bits per 64-bit word) indexes its
    // pixel count.
    std::vector<std::uint64_t> present(std::size_t{1} << 18, 0);
    for (const std::uint32_t key : keys)
        if (key != none) present[key >> 6] |= std::uint64_t{1} << (key & 63);
    std::vector<std::uint32_t> before(present.size());
    std::uint32_t distinct = 0;
    for (std::size_t w = 0; w < present.size(); ++w) {
        before[w] = distinct;
        distinct += static_cast<std::uint32_t>(std::popcount(present[w]));
    }
    std::vector<std::uint32_t> pixelCounts(distinct, 0);
    for (const std::uint32_t key : keys)
        if (key != none) {
            const std::uint64_t below = present[key >> 6] & ((std::uint64_t{1} << (key & 63)) - 1);
            ++pixelCounts[before[key >> 6] + static_cast<std::uint32_t>(std::popcount(below))];
        }
    std::vector<Sample> result(distinct);
    std::size_t next = 0;
    for (std::size_t w = 0; w < present.size(); ++w)
        for (std::uint64_t bits = present[w]; bits != 0; bits &= bits - 1) {
            const auto key =
                static_cast<std::uint32_t>(w << 6) + static_cast<std::uint32_t>(std::countr_zero(bits));
            Sample& sample = result[next];
            sample.srgb = {static_cast<std::uint8_t>(key >> 16), static_cast<std::uint8_t>(key >> 8),
                           static_cast<std::uint8_t>(key)};
            sample.weight = static_cast<float>(pixelCounts[next]);
            ++next;
        }
    const auto& table = ColorSpace::linearTable();
    forChunks(result.size(), [&](std::size_t first, std::size_t last) {
        for (std::size_t k = first; k < last; ++k) {
            Sample& s = result[k];
            s.r = table[s.srgb.r];
            s.g = table[s.srgb.g];
            s.b = table[s.srgb.b];
            s.lab = ColorSpace::oklab(s.r, s.g, s.b);
        }
    });
    return result;
}

std::vector<RGB8> PaletteBuilder::colors(const LinearImage& image, std::int64_t count,
                                         const std::vector<bool>* excluded) const {
    precondition(count > 0, "a palette needs at least one colour");
    const auto all = samples(image, excluded);
    std::vector<RGB8> result;
    if (static_cast<std::size_t>(count) >= all.size()) {
        for (const auto& s : all)
            result.push_back(s.srgb);
        return result;
    }
    Groups groups;
    switch (method) {
    case Method::medianCut:
        groups = cut(all, count, false);
        break;
    case Method::varianceCut:
        groups = cut(all, count, true);
        break;
    case Method::octree:
        groups = octree(all, count);
        break;
    case Method::kMeans:
        groups = kMeans(all, cut(all, count, true));
        break;
    }
    std::erase_if(groups, [](const auto& g) { return g.empty(); });
    result.resize(groups.size());
    parallelFor(groups.size(), [&](std::size_t g) {
        float total = 0, r = 0, gr = 0, b = 0;
        for (const std::int64_t m : groups[g]) {
            const auto& s = all[static_cast<std::size_t>(m)];
            total += s.weight;
            r += s.weight * s.r;
            gr += s.weight * s.g;
            b += s.weight * s.b;
        }
        result[g] = {ColorSpace::encodedByte(r / total), ColorSpace::encodedByte(gr / total),
                     ColorSpace::encodedByte(b / total)};
    });
    return result;
}

std::int64_t PaletteBuilder::medianSplit(std::span<const std::int64_t> members,
                                         const std::vector<Sample>& samples) {
    const auto points = pointsOf(members, samples);
    return static_cast<std::int64_t>(medianSplitOf(points.data(), points.size()));
}

std::int64_t PaletteBuilder::leastErrorSplit(std::span<const std::int64_t> members,
                                             const std::vector<Sample>& samples) {
    const auto points = pointsOf(members, samples);
    std::vector<float> prefix;
    return static_cast<std::int64_t>(leastErrorSplitOf(points.data(), points.size(), prefix, false));
}

PaletteBuilder::Groups PaletteBuilder::cut(const std::vector<Sample>& samples, std::int64_t count,
                                           bool byError) {
    const std::size_t n = samples.size();
    std::vector<std::uint32_t> ids(n);
    std::iota(ids.begin(), ids.end(), 0u);
    std::vector<Point> points(n);
    for (std::size_t i = 0; i < n; ++i)
        points[i] = {samples[i].lab.l, samples[i].lab.a, samples[i].lab.b, samples[i].weight};

    // The sorted members of a box and where and how it splits: a function of the box alone, so the splits
    // of several large boxes are worked out at once, before the cut decides to take them. A box that is
    // never split keeps its members' order, since the work happens on a copy.
    struct Split {
        std::vector<std::uint32_t> ids;
        std::vector<Point> points;
        std::size_t at = 0;
        BoxStats left, right;
    };
    // Each box is a run of the shared arrays.
    struct Box {
        std::size_t begin, end;
        BoxStats stats;
        std::unique_ptr<Split> split;
    };
    // The box to split now is sorted in place; boxes worked out ahead on copies. Each parallel slot keeps
    // its scratch space for the whole cut.
    std::vector<SortScratch> scratch(parallelWidth());
    std::vector<std::vector<float>> prefix(parallelWidth());
    const auto work = [&](const Box& box, std::size_t slot, bool inPlace, bool threaded) {
        auto split = std::make_unique<Split>();
        Members run{ids.data() + box.begin, points.data() + box.begin, box.end - box.begin};
        if (!inPlace) {
            split->ids.assign(run.ids, run.ids + run.count);
            split->points.assign(run.points, run.points + run.count);
            run = {split->ids.data(), split->points.data(), run.count};
        }
        sortAlong(run, box.stats.axis, scratch[slot], threaded);
        split->at = byError ? leastErrorSplitOf(run.points, run.count, prefix[slot], threaded)
                            : medianSplitOf(run.points, run.count);
        split->left = statsOf(run.points, split->at, byError);
        split->right = statsOf(run.points + split->at, run.count - split->at, byError);
        return split;
    };
    // Boxes this large are worth working out ahead, several at a time.
    constexpr std::size_t ahead = 1024;

    std::vector<Box> boxes;
    boxes.push_back({0, n, statsOf(points.data(), n, byError), nullptr});
    while (static_cast<std::int64_t>(boxes.size()) < count) {
        std::size_t pick = 0;
        for (std::size_t i = 1; i < boxes.size(); ++i)
            if (boxes[i].stats.priority > boxes[pick].stats.priority) pick = i;
        if (!(boxes[pick].stats.priority > 0)) break;
        if (!boxes[pick].split) {
            std::vector<std::size_t> batch{pick};
            if (boxes[pick].end - boxes[pick].begin >= ahead) {
                std::vector<std::size_t> large;
                for (std::size_t i = 0; i < boxes.size(); ++i)
                    if (i != pick && !boxes[i].split && boxes[i].stats.priority > 0 &&
                        boxes[i].end - boxes[i].begin >= ahead)
                        large.push_back(i);
                std::stable_sort(large.begin(), large.end(), [&](std::size_t x, std::size_t y) {
                    return boxes[x].stats.priority > boxes[y].stats.priority;
                });
                const std::size_t room = parallelWidth() - 1;
                batch.insert(batch.end(), large.begin(),
                             large.begin() + static_cast<std::ptrdiff_t>(std::min(room, large.size())));
            }
            // A batch of one or two boxes leaves threads idle: let those boxes' sorts and splits use them.
            const bool threaded = batch.size() <= 2;
            parallelFor(batch.size(), [&](std::size_t b) {
                boxes[batch[b]].split = work(boxes[batch[b]], b, b == 0, threaded);
            });
        }
        Box box = std::move(boxes[pick]);
        const Split& split = *box.split;
        // Empty when it was sorted in place.
        std::copy(split.ids.begin(), split.ids.end(), ids.begin() + static_cast<std::ptrdiff_t>(box.begin));
        std::copy(split.points.begin(), split.points.end(),
                  points.begin() + static_cast<std::ptrdiff_t>(box.begin));
        const std::size_t middle = box.begin + split.at;
        boxes[pick] = {box.begin, middle, split.left, nullptr};
        boxes.push_back({middle, box.end, split.right, nullptr});
    }
    Groups groups;
    groups.reserve(boxes.size());
    for (const Box& box : boxes)
        groups.emplace_back(ids.begin() + static_cast<std::ptrdiff_t>(box.begin),
                            ids.begin() + static_cast<std::ptrdiff_t>(box.end));
    return groups;
}

PaletteBuilder::Groups PaletteBuilder::octree(const std::vector<Sample>& samples, std::int64_t count) {
    struct Node {
        std::array<std::int32_t, 8> children;
        float weight = 0;
        std::int32_t head = -1, tail = -1;
        std::uint8_t childCount = 0;
        bool isLeaf = false;
    };
    std::vector<Node> nodes(1);
    nodes[0].children.fill(-1);
    std::array<std::vector<std::int32_t>, 8> depths;
    depths[0].push_back(0);
    std::vector<std::int32_t> next(samples.size(), -1);
    std::int64_t leafCount = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const RGB8 c = samples[i].srgb;
        std::int32_t node = 0;
        for (int depth = 1; depth <= 8; ++depth) {
            const int bit = 8 - depth;
            const auto child = static_cast<std::size_t>(((c.r >> bit) & 1) * 4 + ((c.g >> bit) & 1) * 2 +
                                                        ((c.b >> bit) & 1));
            std::int32_t to = nodes[static_cast<std::size_t>(node)].children[child];
            if (to < 0) {
                to = static_cast<std::int32_t>(nodes.size());
                Node created;
                created.children.fill(-1);
                if (depth == 8) {
                    created.isLeaf = true;
                    ++leafCount;
                } else {
                    depths[static_cast<std::size_t>(depth)].push_back(to);
                }
                nodes.push_back(created);
                nodes[static_cast<std::size_t>(node)].children[child] = to;
                ++nodes[static_cast<std::size_t>(node)].childCount;
            }
            node = to;
            nodes[static_cast<std::size_t>(node)].weight += samples[i].weight;
        }
        Node& leaf = nodes[static_cast<std::size_t>(node)];
        const auto member = static_cast<std::int32_t>(i);
        if (leaf.tail < 0)
            leaf.head = member;
        else
            next[static_cast<std::size_t>(leaf.tail)] = member;
        leaf.tail = member;
    }

    if (count < leafCount) {
        for (int depth = 7; depth >= 0; --depth) {
            std::vector<std::int32_t> reducible;
            for (const std::int32_t n : depths[static_cast<std::size_t>(depth)])
                if (!nodes[static_cast<std::size_t>(n)].isLeaf &&
                    nodes[static_cast<std::size_t>(n)].childCount > 0)
                    reducible.push_back(n);
            std::stable_sort(reducible.begin(), reducible.end(), [&](std::int32_t x, std::int32_t y) {
                return nodes[static_cast<std::size_t>(x)].weight < nodes[static_cast<std::size_t>(y)].weight;
            });
            for (const std::int32_t n : reducible) {
                if (!(count < leafCount)) break;
                Node& node = nodes[static_cast<std::size_t>(n)];
                // The children are leaves by now: deeper levels were reduced completely first.
                for (std::int32_t& child : node.children) {
                    if (child < 0) continue;
                    const Node& leaf = nodes[static_cast<std::size_t>(child)];
                    if (leaf.head >= 0) {
                        if (node.tail < 0)
                            node.head = leaf.head;
                        else
                            next[static_cast<std::size_t>(node.tail)] = leaf.head;
                        node.tail = leaf.tail;
                    }
                    child = -1;
                }
                leafCount -= node.childCount - 1;
                node.childCount = 0;
                node.isLeaf = true;
            }
            if (count >= leafCount) break;
        }
    }

    Groups groups;
    std::vector<std::int32_t> stack{0};
    while (!stack.empty()) {
        const Node& node = nodes[static_cast<std::size_t>(stack.back())];
        stack.pop_back();
        if (node.isLeaf) {
            auto& group = groups.emplace_back();
            for (std::int32_t m = node.head; m >= 0; m = next[static_cast<std::size_t>(m)])
                group.push_back(m);
            continue;
        }
        for (auto child = node.children.rbegin(); child != node.children.rend(); ++child)
            if (*child >= 0) stack.push_back(*child);
    }
    return groups;
}

std::int64_t PaletteBuilder::nearest(const ColorSpace::Lab& sample, std::span<const std::int64_t> order,
                                     std::span<const float> lightness,
                                     std::span<const ColorSpace::Lab> centres) {
    return nearestOutward(sample, lightness, [&](std::int64_t position) -> const Lab& {
        return centres[static_cast<std::size_t>(order[static_cast<std::size_t>(position)])];
    });
}

PaletteBuilder::Groups PaletteBuilder::kMeans(const std::vector<Sample>& samples, const Groups& seeds) {
    Groups nonEmpty;
    std::vector<Lab> centres;
    for (const auto& seed : seeds) {
        for (const std::int64_t m : seed)
            precondition(m >= 0 && static_cast<std::size_t>(m) < samples.size(), "seeds hold sample indices");
        if (seed.empty()) continue;
        nonEmpty.push_back(seed);
        centres.push_back(weightedMean(seed, samples));
    }
    const std::size_t k = centres.size();
    if (k == 0) return nonEmpty;
    const std::size_t n = samples.size();
    // A cluster is its samples in sample order, so the clusters of a pass are fully given by each sample's
    // centre: passes compare and update these arrays, and the groups are built once at the end.
    std::vector<std::uint32_t> assigned(n), previous(n), members(n);
    for (int pass = 0; pass < 12; ++pass) {
        std::vector<std::int64_t> order(k);
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](std::int64_t x, std::int64_t y) {
            return centres[static_cast<std::size_t>(x)].l < centres[static_cast<std::size_t>(y)].l;
        });
        std::vector<float> lightness(k);
        std::vector<Lab> byLightness(k);
        for (std::size_t p = 0; p < k; ++p) {
            byLightness[p] = centres[static_cast<std::size_t>(order[p])];
            lightness[p] = byLightness[p].l;
        }
        // The outward search's answer is the nearest centre, and among equally near ones the first met. A
        // grid finds the nearest directly; only an exact tie needs the outward search to settle it.
        std::unique_ptr<LabSearchGrid> grid;
        if (k <= 256) {
            std::vector<std::uint8_t> keys(k);
            std::iota(keys.begin(), keys.end(), std::uint8_t{0});
            grid = std::make_unique<LabSearchGrid>(byLightness, keys);
        }
        // A sample well inside half the distance from its last centre to that centre's nearest neighbour is
        // still nearest to it, by the triangle inequality, and by a margin far beyond the float distances'
        // rounding: no search, no possible tie.
        std::vector<double> safe(k, 0.0);
        if (pass > 0) {
            for (std::size_t c = 0; c < k; ++c) {
                double closest = std::numeric_limits<double>::infinity();
                for (std::size_t d = 0; d < k; ++d)
                    if (d != c) closest = std::min(closest, squaredDistance(centres[c], centres[d]));
                const double half = 0.5 * std::sqrt(closest) * (1 - 1e-6);
                safe[c] = half * half;
            }
        }
        // Each sample's choice depends only on the centres, so samples are matched in parallel.
        forChunks(n, [&](std::size_t first, std::size_t last) {
            for (std::size_t i = first; i < last; ++i) {
                const std::uint32_t before = previous[i];
                if (pass > 0 && squaredDistance(samples[i].lab, centres[before]) < safe[before]) {
                    assigned[i] = before;
                    continue;
                }
                std::int64_t position = grid ? grid->nearestUnlessTied(samples[i].lab) : -1;
                if (position < 0)
                    position = nearestOutward(samples[i].lab, lightness, [&](std::int64_t p) -> const Lab& {
                        return byLightness[static_cast<std::size_t>(p)];
                    });
                assigned[i] = static_cast<std::uint32_t>(order[static_cast<std::size_t>(position)]);
            }
        });
        bool converged;
        if (pass == 0) {
            // Seed group c equals cluster c when it lists exactly the samples now assigned to c, increasing,
            // and the seeds hold every sample.
            std::size_t seeded = 0;
            for (const auto& seed : nonEmpty)
                seeded += seed.size();
            converged = seeded == n;
            for (std::size_t c = 0; c < k && converged; ++c) {
                const auto& seed = nonEmpty[c];
                for (std::size_t m = 0; m < seed.size() && converged; ++m)
                    converged =
                        assigned[static_cast<std::size_t>(seed[m])] == c && (m == 0 || seed[m - 1] < seed[m]);
            }
        } else {
            converged = assigned == previous;
        }
        previous.swap(assigned);
        // The centres of a converged or final pass are never read again.
        if (converged || pass == 11) break;
        // Each cluster's members in sample order (a stable counting sort), then the clusters' means in
        // parallel, each summed in member order.
        std::vector<std::size_t> start(k + 1, 0);
        for (const std::uint32_t c : previous)
            ++start[c + 1];
        for (std::size_t c = 0; c < k; ++c)
            start[c + 1] += start[c];
        {
            std::vector<std::size_t> next(start.begin(), start.end() - 1);
            for (std::size_t i = 0; i < n; ++i)
                members[next[previous[i]]++] = static_cast<std::uint32_t>(i);
        }
        parallelFor(k, [&](std::size_t c) {
            if (start[c] == start[c + 1]) return;
            centres[c] = weightedMean(std::span(members).subspan(start[c], start[c + 1] - start[c]), samples);
        });
    }
    Groups clusters(k);
    for (std::size_t i = 0; i < n; ++i)
        clusters[previous[i]].push_back(static_cast<std::int64_t>(i));
    return clusters;
}

} // namespace radidu
