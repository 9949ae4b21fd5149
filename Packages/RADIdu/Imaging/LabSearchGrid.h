#pragma once
// A fast exact nearest-colour search over at most 256 OKLab colours. A grid over the OKLab range of the RGB
// cube lists, per cell, every colour that can be nearest to some point of the cell, so a look-up measures a
// handful of colours instead of a lightness slab. The answer is exactly the brute-force one: the smallest
// ColorSpace::squaredDistance, ties to the smallest tie key (the palette index). Cells are filled on first
// use, from coarse to fine, so a small picture pays only for the cells it touches; look-ups may run on many
// threads at once. Targets outside the grid get no answer and the caller searches the plain way. Throws
// nothing.

#include "RADIdu/Imaging/ColorSpace.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace radidu {

class LabSearchGrid {
public:
    // Precondition: 1 ... 256 colours and as many tie keys, and cells per unit of OKLab in 8 ... 256 (finer
    // cells hold fewer colours each; more of them are filled).
    LabSearchGrid(std::span<const ColorSpace::Lab> colors, std::span<const std::uint8_t> tieKeys,
                  float cellsPerUnit = 40);
    ~LabSearchGrid();
    LabSearchGrid(const LabSearchGrid&) = delete;
    LabSearchGrid& operator=(const LabSearchGrid&) = delete;

    // The position of the nearest colour, or -1 when the target lies outside the grid.
    std::int64_t nearest(const ColorSpace::Lab& target) const {
        const std::uint8_t* list = listFor(target);
        if (list == nullptr) return -1;
        // Lists are in tie-key order, so only a strictly smaller distance replaces the best, and they are
        // padded with their first colour to whole groups of four, so that most look-ups run one fixed group.
        const std::uint8_t* candidate = list + 2;
        const std::uint8_t* end = candidate + (list[0] | list[1] << 8);
        std::uint8_t best = *candidate;
        float bestDistance = INFINITY;
        for (; candidate != end; candidate += 4) {
            for (int k = 0; k < 4; ++k) {
                const std::uint8_t p = candidate[k];
                const float distance = ColorSpace::squaredDistance(colors_[p], target);
                best = distance < bestDistance ? p : best;
                bestDistance = std::min(distance, bestDistance);
            }
        }
        return best;
    }

    // The nearest colour to `approximate`, and whether it is surely the answer nearest() gives for a target
    // known to lie within `error` of it in each of l, a and b: not when that error could change the answer
    // (the target near a cell's border, or another colour nearly as near). Kept apart, so that a caller
    // can go on with the colour while the check is still being worked out.
    struct Guess {
        std::int64_t position = -1;
        bool sure = false;
    };
    Guess nearestWithin(const ColorSpace::Lab& approximate, float error) const {
        return nearestWithin(approximate,
                             {(approximate.l - origin_[0]) * inverseCell_,
                              (approximate.a - origin_[1]) * inverseCell_,
                              (approximate.b - origin_[2]) * inverseCell_},
                             error);
    }
    // The same with the target's cell coordinates given, (approximate - origin) × cells per unit along each
    // axis, or cellOfRoots() of the roots it was made from: a target within `error` of `approximate` must
    // be surely inside the cell those name.
    Guess nearestWithin(const ColorSpace::Lab& approximate, const std::array<float, 3>& cell,
                        float error) const {
        const float fl = cell[0], fa = cell[1], fb = cell[2];
        if (!(fl >= 0 && fl < limits_[0] && fa >= 0 && fa < limits_[1] && fb >= 0 && fb < limits_[2]))
            return {};
        // Inside, so small and not negative: 32-bit conversions, which need no range checks.
        const std::array<std::size_t, 3> at = {static_cast<std::uint32_t>(fl), static_cast<std::uint32_t>(fa),
                                               static_cast<std::uint32_t>(fb)};
        const float nearBorder = std::min(
            {fl - static_cast<float>(at[0]), fa - static_cast<float>(at[1]), fb - static_cast<float>(at[2])});
        const float farBorder = std::max(
            {fl - static_cast<float>(at[0]), fa - static_cast<float>(at[1]), fb - static_cast<float>(at[2])});
        const std::uint8_t* list =
            finest_[at[0] * planeCells_ + at[1] * columnCells_ + at[2]].load(std::memory_order_acquire);
        if (list == nullptr) list = fill(0, at);
        const std::uint8_t* candidate = list + 2;
        const std::uint8_t* end = candidate + (list[0] | list[1] << 8);
        // The nearest and the distance of the next nearest other colour (the padding repeats the first).
        std::uint8_t best = *candidate;
        float bestDistance = INFINITY, secondDistance = INFINITY;
        for (; candidate != end; candidate += 4) {
            for (int k = 0; k < 4; ++k) {
                const std::uint8_t p = candidate[k];
                const float distance = ColorSpace::squaredDistance(colors_[p], approximate);
                secondDistance =
                    p != best ? std::min(secondDistance, std::max(distance, bestDistance)) : secondDistance;
                best = distance < bestDistance ? p : best;
                bestDistance = std::min(distance, bestDistance);
            }
        }
        // Moving the target by at most e (Euclidean) changes a squared distance d by at most
        // 2 e sqrt(d) + e², and the float sums of either target differ from the real ones by a few units in
        // the last place: the nearest stays nearest when the gap to the next exceeds both bounds, twice over.
        const float e = 1.7320508f * error;
        const bool alone = !(secondDistance < INFINITY);
        // gap > 8 e sqrt(second) + rest, squared: no square root to wait for.
        const float over = secondDistance - bestDistance - 6 * e * e - 4e-6f * secondDistance;
        const bool apart = over > 0 && over * over > 64 * e * e * secondDistance;
        // Twice the error from every border of the cell, so that the true target shares its cell.
        const float border = 2 * error * inverseCell_;
        return {best, (alone || apart) && nearBorder >= border && farBorder < 1 - border};
    }

    // The cell coordinates of the OKLab colour ColorSpace::labOfRoots(roots), from one matrix that folds in
    // the grid's origin and scale: within some 1e-5 of a cell side of the coordinates nearestWithin derives,
    // far inside the margin it keeps from the cell's borders, with one multiplication and addition less.
    std::array<float, 3> cellOfRoots(const std::array<float, 3>& roots) const {
        const auto row = [&](std::size_t k) {
            const auto& m = rootsToCell_[k];
            // Two independent sums, then one: a shorter wait than four sums in a row.
            return (m[0] * roots[0] + m[1] * roots[1]) + (m[2] * roots[2] + m[3]);
        };
        return {row(0), row(1), row(2)};
    }

    // Like nearest, but -2 when another colour lies at exactly the same distance as the nearest one, for
    // callers with a tie rule of their own.
    std::int64_t nearestUnlessTied(const ColorSpace::Lab& target) const;

    // The cells filled so far at the finest level and the mean length of their lists (for measurements).
    std::size_t filledCells() const;
    double meanCandidates() const;

private:
    // One level of cells, each of side `cell` from the common origin. A filled cell's list is a 16-bit
    // little-endian count followed by that many colour positions (padded at the finest level); it is
    // published once and never changes.
    struct Level {
        double cell = 0;
        std::array<std::size_t, 3> dims{};
        std::unique_ptr<std::atomic<const std::uint8_t*>[]> lists;

        std::size_t slot(const std::array<std::size_t, 3>& at) const {
            return (at[0] * dims[1] + at[1]) * dims[2] + at[2];
        }
        std::size_t cells() const { return dims[0] * dims[1] * dims[2]; }
    };

    // The candidate list of the target's cell, filled on first use; null outside the grid.
    const std::uint8_t* listFor(const ColorSpace::Lab& target) const {
        const float fl = (target.l - origin_[0]) * inverseCell_;
        const float fa = (target.a - origin_[1]) * inverseCell_;
        const float fb = (target.b - origin_[2]) * inverseCell_;
        if (!(fl >= 0 && fl < limits_[0] && fa >= 0 && fa < limits_[1] && fb >= 0 && fb < limits_[2]))
            return nullptr;
        const std::array<std::size_t, 3> at = {static_cast<std::size_t>(fl), static_cast<std::size_t>(fa),
                                               static_cast<std::size_t>(fb)};
        const std::uint8_t* list =
            finest_[(at[0] * rowCells_ + at[1]) * columnCells_ + at[2]].load(std::memory_order_acquire);
        return list != nullptr ? list : fill(0, at);
    }
    const std::uint8_t* fill(std::size_t level, const std::array<std::size_t, 3>& at) const;

    // The look-up's data first and by value, so that it takes few dependent loads.
    std::array<ColorSpace::Lab, 256> colors_{};
    std::atomic<const std::uint8_t*>* finest_ = nullptr;
    std::size_t rowCells_ = 0, columnCells_ = 0, planeCells_ = 0;
    // labOfRootMatrix scaled to cells, the origin's offset in the fourth column.
    std::array<std::array<float, 4>, 3> rootsToCell_{};
    std::vector<std::uint8_t> tieKeys_;
    std::vector<std::array<double, 3>> points_;
    std::array<float, 3> origin_{};
    float inverseCell_ = 0;
    std::array<float, 3> limits_{};
    // Finest first; each level's cells are twice the size of the one before.
    std::vector<Level> levels_;
};

} // namespace radidu
