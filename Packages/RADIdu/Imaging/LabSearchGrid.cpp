#include "RADIdu/Imaging/LabSearchGrid.h"

#include "RADIdu/Model/Precondition.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace radidu {

namespace {

// The OKLab range of the RGB cube (l 0 ... 1, a −0.234 ... 0.277, b −0.312 ... 0.199) with a margin.
constexpr std::array<float, 3> lowCorner = {-0.001f, -0.24f, -0.32f};
constexpr std::array<float, 3> highCorner = {1.001f, 0.28f, 0.205f};
// The number of levels, each with cells twice as large as the one before.
constexpr std::size_t levelCount = 4;
// The colours nearest a cell's centre, against which every other colour is tested for being shadowed.
constexpr std::size_t shadowers = 4;

using Point = std::array<double, 3>;

// Whether f is nearer than e by a clear margin at every point of the box. |q − e|² − |q − f|² is linear in
// q, so its least value over the box is at a corner chosen axis by axis. The float distances of a look-up
// differ from the real ones by a few units in the last place of `scale` (an upper bound of both distances
// over the box): beyond the margin, e can neither beat f nor tie with it.
bool shadows(const Point& f, const Point& e, const Point& low, const Point& high, double scale) {
    double least = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        const double c = e[k] - f[k];
        const double q = c > 0 ? high[k] : low[k];
        least += e[k] * e[k] - f[k] * f[k] - 2 * q * c;
    }
    return least > scale * 1e-6 + 1e-30;
}

} // namespace

LabSearchGrid::LabSearchGrid(std::span<const ColorSpace::Lab> colors, std::span<const std::uint8_t> tieKeys,
                             float cellsPerUnit)
    : tieKeys_(tieKeys.begin(), tieKeys.end()) {
    precondition(!colors.empty() && colors.size() <= 256 && colors.size() == tieKeys.size(),
                 "a search grid holds 1 ... 256 colours with a tie key each");
    precondition(cellsPerUnit >= 8 && cellsPerUnit <= 256, "a search grid has 8 ... 256 cells per unit");
    std::copy(colors.begin(), colors.end(), colors_.begin());
    for (const auto& c : colors)
        points_.push_back({c.l, c.a, c.b});
    inverseCell_ = cellsPerUnit;
    std::array<std::size_t, 3> finestDims;
    for (std::size_t k = 0; k < 3; ++k) {
        origin_[k] = lowCorner[k];
        finestDims[k] = static_cast<std::size_t>(std::ceil((highCorner[k] - origin_[k]) * cellsPerUnit));
        limits_[k] = static_cast<float>(finestDims[k]);
    }
    levels_.resize(levelCount);
    for (std::size_t level = 0; level < levelCount; ++level) {
        Level& l = levels_[level];
        l.cell = std::ldexp(1.0 / static_cast<double>(inverseCell_), static_cast<int>(level));
        for (std::size_t k = 0; k < 3; ++k)
            l.dims[k] = (finestDims[k] + (std::size_t{1} << level) - 1) >> level;
        l.lists = std::make_unique<std::atomic<const std::uint8_t*>[]>(l.cells());
        for (std::size_t c = 0; c < l.cells(); ++c)
            l.lists[c].store(nullptr, std::memory_order_relaxed);
    }
    finest_ = levels_[0].lists.get();
    rowCells_ = levels_[0].dims[1];
    columnCells_ = levels_[0].dims[2];
    planeCells_ = rowCells_ * columnCells_;
    for (std::size_t k = 0; k < 3; ++k) {
        for (std::size_t j = 0; j < 3; ++j)
            rootsToCell_[k][j] = ColorSpace::labOfRootMatrix[k][j] * inverseCell_;
        rootsToCell_[k][3] = -origin_[k] * inverseCell_;
    }
}

LabSearchGrid::~LabSearchGrid() {
    for (const Level& level : levels_)
        for (std::size_t c = 0; c < level.cells(); ++c)
            delete[] level.lists[c].load(std::memory_order_relaxed);
}

// Fills one cell from its parent's list (a colour that cannot be nearest anywhere in a cell cannot be nearest
// anywhere inside it), the coarsest level from all colours.
const std::uint8_t* LabSearchGrid::fill(std::size_t level, const std::array<std::size_t, 3>& at) const {
    const Level& current = levels_[level];
    std::array<std::uint8_t, 256> pool;
    std::size_t poolSize = 0;
    if (level + 1 < levelCount) {
        const std::array<std::size_t, 3> up = {at[0] / 2, at[1] / 2, at[2] / 2};
        const Level& parent = levels_[level + 1];
        const std::uint8_t* list = parent.lists[parent.slot(up)].load(std::memory_order_acquire);
        if (list == nullptr) list = fill(level + 1, up);
        poolSize = static_cast<std::size_t>(list[0] | list[1] << 8);
        std::copy_n(list + 2, poolSize, pool.begin());
    } else {
        poolSize = points_.size();
        for (std::size_t p = 0; p < poolSize; ++p)
            pool[p] = static_cast<std::uint8_t>(p);
    }

    // A target reaches a cell through float arithmetic; widen the cell a little so that every target sent
    // here lies inside the box reasoned about.
    const double margin = current.cell * 1e-3;
    Point low, high, centre;
    for (std::size_t k = 0; k < 3; ++k) {
        low[k] = origin_[k] + static_cast<double>(at[k]) * current.cell - margin;
        high[k] = origin_[k] + static_cast<double>(at[k] + 1) * current.cell + margin;
        centre[k] = 0.5 * (low[k] + high[k]);
    }
    std::array<double, 256> nearest, farthest;
    std::array<std::size_t, shadowers> best{};
    std::array<double, shadowers> bestDistance;
    bestDistance.fill(std::numeric_limits<double>::infinity());
    double leastFarthest = std::numeric_limits<double>::infinity();
    for (std::size_t n = 0; n < poolSize; ++n) {
        const Point& v = points_[pool[n]];
        double nearSum = 0, farSum = 0, centreSum = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            const double gap = std::max({0.0, low[k] - v[k], v[k] - high[k]});
            nearSum += gap * gap;
            const double reach = std::max(std::fabs(v[k] - low[k]), std::fabs(high[k] - v[k]));
            farSum += reach * reach;
            centreSum += (v[k] - centre[k]) * (v[k] - centre[k]);
        }
        nearest[n] = nearSum;
        farthest[n] = farSum;
        leastFarthest = std::min(leastFarthest, farSum);
        for (std::size_t d = 0; d < shadowers; ++d) {
            if (!(centreSum < bestDistance[d])) continue;
            for (std::size_t e = shadowers - 1; e > d; --e) {
                bestDistance[e] = bestDistance[e - 1];
                best[e] = best[e - 1];
            }
            bestDistance[d] = centreSum;
            best[d] = n;
            break;
        }
    }
    // Every colour whose nearest point lies beyond the farthest point of some colour is shadowed by it; the
    // shadow test proper (against the colours nearest the centre) catches most of the rest.
    const double reachable = leastFarthest * (1 + 1e-5) + 1e-30;
    std::array<std::uint8_t, 256> kept;
    std::size_t keptCount = 0;
    for (std::size_t n = 0; n < poolSize; ++n) {
        if (nearest[n] > reachable) continue;
        bool shadowed = false;
        for (std::size_t d = 0; d < shadowers && !shadowed; ++d) {
            if (d >= poolSize || best[d] == n) continue;
            shadowed =
                shadows(points_[pool[best[d]]], points_[pool[n]], low, high, farthest[best[d]] + farthest[n]);
        }
        if (!shadowed) kept[keptCount++] = pool[n];
    }

    std::sort(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(keptCount),
              [&](std::uint8_t x, std::uint8_t y) {
                  return tieKeys_[x] < tieKeys_[y] || (tieKeys_[x] == tieKeys_[y] && x < y);
              });
    // The finest lists are padded to whole groups of four with their first colour, which can never replace
    // itself; the coarser ones only feed the filter.
    const std::size_t length = level == 0 ? (keptCount + 3) / 4 * 4 : keptCount;
    auto* list = new std::uint8_t[length + 2];
    list[0] = static_cast<std::uint8_t>(length & 0xff);
    list[1] = static_cast<std::uint8_t>(length >> 8);
    std::copy_n(kept.begin(), keptCount, list + 2);
    std::fill(list + 2 + keptCount, list + 2 + length, kept[0]);
    const std::uint8_t* expected = nullptr;
    auto& slot = current.lists[current.slot(at)];
    // Another thread may have filled the same cell meanwhile: its list is identical, keep that one.
    if (slot.compare_exchange_strong(expected, list, std::memory_order_acq_rel, std::memory_order_acquire))
        return list;
    delete[] list;
    return expected;
}

std::int64_t LabSearchGrid::nearestUnlessTied(const ColorSpace::Lab& target) const {
    const std::uint8_t* list = listFor(target);
    if (list == nullptr) return -1;
    const std::uint8_t* candidates = list + 2;
    const std::size_t count = static_cast<std::size_t>(list[0] | list[1] << 8);
    // Without branches on the distances: they are as unpredictable as the targets.
    std::array<float, 256> distances;
    std::uint8_t best = candidates[0];
    float bestDistance = INFINITY;
    for (std::size_t k = 0; k < count; ++k) {
        const float distance = ColorSpace::squaredDistance(colors_[candidates[k]], target);
        distances[k] = distance;
        best = distance < bestDistance ? candidates[k] : best;
        bestDistance = std::min(distance, bestDistance);
    }
    bool tied = false;
    for (std::size_t k = 0; k < count; ++k)
        tied |= distances[k] == bestDistance && candidates[k] != best;
    return tied ? -2 : best;
}

std::size_t LabSearchGrid::filledCells() const {
    std::size_t filled = 0;
    for (std::size_t c = 0; c < levels_[0].cells(); ++c)
        if (levels_[0].lists[c].load(std::memory_order_acquire) != nullptr) ++filled;
    return filled;
}

double LabSearchGrid::meanCandidates() const {
    std::size_t filled = 0, total = 0;
    for (std::size_t c = 0; c < levels_[0].cells(); ++c)
        if (const std::uint8_t* list = levels_[0].lists[c].load(std::memory_order_acquire)) {
            ++filled;
            total += static_cast<std::size_t>(list[0] | list[1] << 8);
        }
    return filled == 0 ? 0 : static_cast<double>(total) / static_cast<double>(filled);
}

} // namespace radidu
