#include "RADIdu/Imaging/ColorQuantizer.h"

#include "RADIdu/Concurrency/ParallelLoop.h"
#include "RADIdu/Model/Precondition.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <limits>
#include <mutex>
#include <type_traits>

namespace radidu {

namespace {

constexpr std::array<std::array<int, 4>, 4> orderedMatrix = {{
    {0, 8, 2, 10},
    {12, 4, 14, 6},
    {3, 11, 1, 9},
    {15, 7, 13, 5},
}};

// Below this many pixels an image is quantised on the calling thread.
constexpr std::int64_t parallelPixels = 16384;
constexpr std::int64_t rowsPerTask = 4;

// Rows of at least two segments this long are diffused in segments at once.
constexpr std::int64_t segmentPixels = 160;
// The pixels a segment's walk takes before its first pixel, to meet the walk coming from the left.
constexpr std::int64_t warmUp = 48;

using Error = std::array<float, 3>;

// What a walk along a row carries from one pixel to the next: the share of the error for the next pixel,
// and the next row's pixels behind and under the current one, with the shares they have so far.
struct Carried {
    Error carry{}, behind{}, under{};
};

bool same(const Error& a, const Error& b) {
    return std::bit_cast<std::array<std::uint32_t, 3>>(a) == std::bit_cast<std::array<std::uint32_t, 3>>(b);
}

float notNegative(float v) {
    return v > 0 ? v : 0.0f;
}
float unit(float v) {
    return v > 0 ? std::min(v, 1.0f) : 0.0f;
}

// Ordered dithering of colours decoded from bytes (every pixel of a picture at its own size): the encode
// and decode of such a colour with each matrix offset, evaluated once. Other colours (resampled, averaged,
// partly clear) are not found and take the curve itself, so every result is the one the curve gives.
class OrderedTable {
public:
    explicit OrderedTable(const std::array<std::array<float, 4>, 4>& offsets) {
        const auto& linear = ColorSpace::linearTable();
        for (std::size_t b = 0; b < 256; ++b) {
            const float encoded = ColorSpace::encode(linear[b]);
            for (std::size_t o = 0; o < 16; ++o)
                values_[o][b] = ColorSpace::decode(encoded + offsets[o / 4][o % 4]);
        }
    }

    // The byte whose linear value is exactly v (in 0 ... 1), or -1.
    int byteOf(float v) const {
        const std::uint32_t key = (std::bit_cast<std::uint32_t>(v) >> keyShift) - finder_.firstKey;
        if (key >= finder_.bytes.size()) return v == 0 ? 0 : -1;
        const int byte = finder_.bytes[key];
        return byte >= 0 && linear_[static_cast<std::size_t>(byte)] == v ? byte : -1;
    }

    float dithered(std::size_t matrixRow, std::size_t matrixColumn, int byte) const {
        return values_[matrixRow * 4 + matrixColumn][static_cast<std::size_t>(byte)];
    }

private:
    // Keys are a float's exponent and its top mantissa bits: fine enough that no two table entries share
    // one (neighbouring entries differ by more than 0.8 %), so one comparison confirms a find.
    static constexpr int keyShift = 15;
    struct Finder {
        std::uint32_t firstKey = 0;
        std::vector<std::int16_t> bytes;
    };
    static const Finder& byteFinder() {
        static const Finder finder = [] {
            const auto& linear = ColorSpace::linearTable();
            Finder made;
            made.firstKey = std::bit_cast<std::uint32_t>(linear[1]) >> keyShift;
            made.bytes.assign((std::bit_cast<std::uint32_t>(linear[255]) >> keyShift) - made.firstKey + 1, -1);
            for (std::size_t b = 1; b < 256; ++b) {
                auto& slot = made.bytes[(std::bit_cast<std::uint32_t>(linear[b]) >> keyShift) - made.firstKey];
                // Two entries under one key would make the look-up miss the second: find neither.
                slot = slot == -1 ? static_cast<std::int16_t>(b) : std::int16_t{-2};
            }
            return made;
        }();
        return finder;
    }

    std::array<std::array<float, 256>, 16> values_;
    // Fetched once, not at every look-up.
    const Finder& finder_ = byteFinder();
    const std::array<float, 256>& linear_ = ColorSpace::linearTable();
};

void forRows(std::int64_t width, std::int64_t height, ColorQuantizer::Threading threading,
             const std::function<void(std::int64_t)>& row) {
    if (threading == ColorQuantizer::Threading::serial || width * height < parallelPixels) {
        for (std::int64_t y = 0; y < height; ++y)
            row(y);
        return;
    }
    const auto blocks = static_cast<std::size_t>((height + rowsPerTask - 1) / rowsPerTask);
    parallelFor(blocks, [&](std::size_t block) {
        const std::int64_t first = static_cast<std::int64_t>(block) * rowsPerTask;
        for (std::int64_t y = first; y < std::min(height, first + rowsPerTask); ++y)
            row(y);
    });
}

} // namespace

ColorQuantizer::ColorQuantizer(Palette palette, const std::set<std::uint8_t>& allowed)
    : palette_(std::move(palette)) {
    precondition(!allowed.empty(), "a quantizer needs at least one allowed index");
    const Palette::Colors colors = palette_.colors();
    const auto& table = ColorSpace::linearTable();
    entries_.reserve(allowed.size());
    for (const std::uint8_t index : allowed) {
        const RGB8 c = colors[index];
        Entry entry{index, {}, table[c.r], table[c.g], table[c.b]};
        entry.lab = ColorSpace::oklab(entry.r, entry.g, entry.b);
        entries_.push_back(entry);
    }
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& x, const Entry& y) { return x.lab.l < y.lab.l; });
    std::vector<ColorSpace::Lab> labs;
    std::vector<std::uint8_t> indices;
    for (const Entry& entry : entries_) {
        labs.push_back(entry.lab);
        indices.push_back(entry.index);
    }
    grid_ = std::make_shared<const LabSearchGrid>(labs, indices);
}

std::shared_ptr<const ColorQuantizer> ColorQuantizer::shared(const Palette& palette,
                                                             const std::set<std::uint8_t>& allowed) {
    // Most recently asked for first; a handful covers the palettes and surface kinds of any one batch.
    constexpr std::size_t kept = 8;
    struct Kept {
        std::set<std::uint8_t> allowed;
        std::shared_ptr<const ColorQuantizer> quantizer;
    };
    static std::mutex lock;
    static std::vector<Kept> recent;
    {
        const std::lock_guard guard(lock);
        const auto found = std::find_if(recent.begin(), recent.end(), [&](const Kept& entry) {
            return entry.allowed == allowed && entry.quantizer->palette() == palette;
        });
        if (found != recent.end()) {
            std::rotate(recent.begin(), found, found + 1);
            return recent.front().quantizer;
        }
    }
    // Built outside the lock; two threads asking at once may both build, and one result is kept.
    auto made = std::make_shared<const ColorQuantizer>(palette, allowed);
    const std::lock_guard guard(lock);
    recent.insert(recent.begin(), Kept{allowed, made});
    if (recent.size() > kept) recent.pop_back();
    return made;
}

std::set<std::uint8_t>
ColorQuantizer::allowedIndices(std::optional<std::pair<std::uint8_t, std::uint8_t>> fullbrightRange,
                               std::optional<std::uint8_t> transparentIndex, bool allowFullbrights,
                               bool kindIsTransparent) {
    std::set<std::uint8_t> result;
    for (int i = 0; i < 256; ++i)
        result.insert(static_cast<std::uint8_t>(i));
    if (!allowFullbrights && fullbrightRange)
        for (int i = fullbrightRange->first; i <= fullbrightRange->second; ++i)
            result.erase(static_cast<std::uint8_t>(i));
    if (kindIsTransparent && transparentIndex) result.erase(*transparentIndex);
    return result;
}

std::uint8_t ColorQuantizer::index(float r, float g, float b) const {
    const auto lab = ColorSpace::oklab(notNegative(r), notNegative(g), notNegative(b));
    return entries_[static_cast<std::size_t>(match(lab))].index;
}

std::int64_t ColorQuantizer::nearest(const ColorSpace::Lab& lab) const {
    const auto count = static_cast<std::int64_t>(entries_.size());
    if (count == 0) return -1;
    const auto start = std::lower_bound(entries_.begin(), entries_.end(), lab.l,
                                        [](const Entry& entry, float l) { return entry.lab.l < l; });
    std::int64_t up = start - entries_.begin();
    std::int64_t down = up - 1;
    bool upOpen = up < count, downOpen = down >= 0;
    std::int64_t best = 0;
    float bestDistance = std::numeric_limits<float>::max();
    const auto examine = [&](std::int64_t position) {
        const Entry& entry = entries_[static_cast<std::size_t>(position)];
        const float dl = entry.lab.l - lab.l;
        if (dl * dl > bestDistance) return false;
        const float distance = ColorSpace::squaredDistance(entry.lab, lab);
        if (distance < bestDistance ||
            (distance == bestDistance && entry.index < entries_[static_cast<std::size_t>(best)].index)) {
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

std::int64_t ColorQuantizer::exactMatch(const std::array<float, 3>& c) const {
    return match(ColorSpace::oklab(c[0], c[1], c[2]));
}

void ColorQuantizer::matchRow(std::span<const ColorSpace::Lab> labs, const std::uint8_t* masked,
                              std::uint8_t* out) const {
    const LabSearchGrid& grid = *grid_;
    const Entry* entries = entries_.data();
    for (std::size_t x = 0; x < labs.size(); ++x) {
        if (masked && masked[x]) continue;
        std::int64_t position = grid.nearest(labs[x]);
        if (position < 0) position = nearest(labs[x]);
        out[x] = entries[position].index;
    }
}

void ColorQuantizer::diffuse(std::int64_t width, std::int64_t height, const RowSource& rows, float s,
                             const std::uint8_t* mask, std::uint8_t* out, Threading threading) const {
    if (width <= 0 || height <= 0) return;
    // Three rows instead of a copy of the picture: the row being matched (with the error from the row
    // above), the next row as the picture has it, and the next row taking this row's error, in the same
    // order of additions as a picture-sized buffer would.
    const auto rowValues = static_cast<std::size_t>(3 * width);
    std::array<std::vector<float>, 3> buffers;
    for (auto& buffer : buffers)
        buffer.resize(rowValues);
    float* current = buffers[0].data();
    float* source = buffers[1].data();
    float* next = buffers[2].data();
    rows(0, current);
    if (height > 1) rows(1, source);
    const LabSearchGrid& grid = *grid_;
    const ColorSpace::CubeRootPieces& pieces = ColorSpace::cubeRootPieces();

    // Row y's place in the picture and its buffers.
    struct Pass {
        std::int64_t dir;
        std::size_t row;
        bool below;
        const std::uint8_t* mask;
        const float* work;
        const float* ahead;
        float* into;
    };
    const auto pass = [&](std::int64_t y) {
        const auto row = static_cast<std::size_t>(y * width);
        return Pass{y % 2 == 0 ? 1 : -1, row, y + 1 < height, mask ? mask + row : nullptr,
                    current, source, next};
    };
    const auto pixelAhead = [](const Pass& p, std::int64_t x) {
        const float* v = p.ahead + 3 * static_cast<std::size_t>(x);
        return Error{v[0], v[1], v[2]};
    };
    const auto storeAhead = [](const Pass& p, std::int64_t x, const Error& v) {
        std::copy_n(v.data(), 3, p.into + 3 * static_cast<std::size_t>(x));
    };
    // The state of a walk that begins at `step`, as at the start of the row.
    const auto begin = [&](const Pass& p, std::int64_t step) {
        Carried state;
        if (p.below) state.under = pixelAhead(p, p.dir > 0 ? step : width - 1 - step);
        return state;
    };
    // One pixel of a walk; its index and its shares of the next row are written when `write` holds. Always
    // inlined: called from several places, it would otherwise be a call whose state goes through memory,
    // on the chain from one pixel to the next.
    const auto walk = [&](const Pass& p, std::int64_t step, Carried& state,
                          auto write) __attribute__((always_inline)) -> Error {
        const std::int64_t x = p.dir > 0 ? step : width - 1 - step;
        const auto at = static_cast<std::size_t>(x);
        const bool last = step + 1 == width;
        // The share the previous pixel passes on (carry) is added as the pixel is read: the same single
        // addition as adding it to the pixel in memory. The pixel behind and the one under stay in
        // registers until all their shares are in. Masked pixels of the next row take shares too; nothing
        // reads them.
        if (p.mask && p.mask[at]) {
            state.carry = {0, 0, 0};
            if (p.below) {
                if (write && step > 0) storeAhead(p, x - p.dir, state.behind);
                state.behind = state.under;
                if (!last) state.under = pixelAhead(p, x + p.dir);
                else if (write) storeAhead(p, x, state.behind);
            }
            return {0, 0, 0};
        }
        const float* value = p.work + 3 * at;
        const std::array<float, 3> c = {unit(value[0] + state.carry[0]), unit(value[1] + state.carry[1]),
                                        unit(value[2] + state.carry[2])};
        // The exact colour only where the approximate one leaves the answer in doubt: the same answer,
        // without the exact cube roots' long wait on most pixels. The cell straight from the roots, beside
        // the colour itself: the cell's list is what the pixel waits for longest.
        const auto roots = ColorSpace::approximateRoots(c[0], c[1], c[2], pieces);
        const auto guess = grid.nearestWithin(ColorSpace::labOfRoots(roots), grid.cellOfRoots(roots),
                                              ColorSpace::approximateOklabError);
        std::int64_t position = guess.position;
        if (!guess.sure) [[unlikely]]
            position = exactMatch(c);
        const Entry& entry = entries_[static_cast<std::size_t>(position)];
        if (write) out[p.row + at] = entry.index;
        const Error error = {s * (c[0] - entry.r), s * (c[1] - entry.g), s * (c[2] - entry.b)};
        for (std::size_t k = 0; k < 3; ++k)
            state.carry[k] = error[k] * (7.0f / 16);
        if (!p.below) return error;
        if (write && step > 0)
            storeAhead(p, x - p.dir,
                       {state.behind[0] + error[0] * (3.0f / 16), state.behind[1] + error[1] * (3.0f / 16),
                        state.behind[2] + error[2] * (3.0f / 16)});
        for (std::size_t k = 0; k < 3; ++k)
            state.behind[k] = state.under[k] + error[k] * (5.0f / 16);
        if (last) {
            if (write) storeAhead(p, x, state.behind);
            return error;
        }
        state.under = pixelAhead(p, x + p.dir);
        for (std::size_t k = 0; k < 3; ++k)
            state.under[k] += error[k] * (1.0f / 16);
        return error;
    };
    constexpr std::true_type writing;
    constexpr std::false_type warming;
    const auto wholeRow = [&](const Pass& p) {
        Carried state = begin(p, 0);
        for (std::int64_t step = 0; step < width; ++step)
            walk(p, step, state, writing);
    };
    // The next row's buffers, once this row is done.
    const auto advance = [&](std::int64_t y) {
        std::swap(current, next);
        if (y + 2 < height) rows(y + 2, source);
    };

    // The pool only where it will be used: starting its threads costs a small picture more than it gains.
    const std::int64_t most =
        threading == Threading::serial || width < 2 * segmentPixels ? 1 : width / segmentPixels;
    if (most == 1) {
        for (std::int64_t y = 0; y < height; ++y) {
            wholeRow(pass(y));
            advance(y);
        }
        return;
    }

    // A long row is diffused in segments at once. Each segment but the first starts a little before its
    // first pixel from no error at all: the error carried along a row shrinks by 7/16 × strength at every
    // pixel while two walks pick the same colours, so by its first pixel the walk has almost always become,
    // to the bit, the one coming from the left. That is then checked: the walk from the left goes on past
    // the seam until it has made the same error as the segment's walk at two pixels in a row, from where on
    // the two are one. Where they never meet it simply goes on, so every index is the one a single walk
    // gives.
    // The segments of the rows being walked, and where each begins.
    std::int64_t segments = 1;
    std::vector<std::int64_t> starts(static_cast<std::size_t>(most) + 1);
    std::vector<Carried> ends(static_cast<std::size_t>(most));
    std::vector<Error> lastErrors(static_cast<std::size_t>(most)), warmErrors(lastErrors.size());
    // The error of every pixel as its segment's walk made it.
    std::vector<Error> trail(static_cast<std::size_t>(width));

    // Rows left to walk whole, after a row whose walks did not meet (patterns of flat colour can keep two
    // walks apart for good); then segments are tried again.
    std::int64_t wholeRows = 0;
    constexpr std::int64_t wholeAfterMiss = 16;
    const auto segment = [&](const Pass& p, std::size_t j) {
        if (wholeRows > 0) {
            if (j == 0) wholeRow(p);
            return;
        }
        const std::int64_t first = starts[j], end = starts[j + 1];
        const std::int64_t from = j == 0 ? 0 : std::max<std::int64_t>(0, first - warmUp);
        Carried state = begin(p, from);
        Error error{};
        for (std::int64_t step = from; step < first; ++step)
            error = walk(p, step, state, warming);
        warmErrors[j] = error;
        for (std::int64_t step = first; step < end; ++step) {
            error = walk(p, step, state, writing);
            trail[static_cast<std::size_t>(step)] = error;
        }
        ends[j] = state;
        lastErrors[j] = error;
    };
    // The walk from the left over each seam, writing over what the segment's walk wrote, until the two
    // have met; the number of pixels it took.
    const auto seams = [&](const Pass& p) {
        std::size_t owner = 1;
        Carried state = ends[0];
        bool matched = same(lastErrors[0], warmErrors[1]);
        std::int64_t walked = 0;
        for (std::int64_t step = starts[1]; step < width; ++walked) {
            const Error error = walk(p, step, state, writing);
            const bool match = same(error, trail[static_cast<std::size_t>(step)]);
            if (matched && match) {
                // One walk from here on: the owner's end is the right one.
                if (owner + 1 == static_cast<std::size_t>(segments)) return walked + 1;
                state = ends[owner];
                matched = same(lastErrors[owner], warmErrors[owner + 1]);
                step = starts[++owner];
                continue;
            }
            matched = match;
            if (++step < width && step == starts[owner + 1]) matched = same(error, warmErrors[++owner]);
        }
        return walked;
    };

    // A band of rows at a time, each split into no more segments than there are processors to walk them at
    // once now: a segment that waits for a processor stalls the rows below it. Where other work takes the
    // processors midway, the rest of the picture goes on in fewer segments, or in one walk.
    constexpr std::int64_t bandRows = 64;
    for (std::int64_t top = 0; top < height; top += bandRows) {
        const std::int64_t bottom = std::min(height, top + bandRows);
        segments = std::min(most, static_cast<std::int64_t>(availableWidth()));
        if (segments == 1) {
            for (std::int64_t y = top; y < bottom; ++y) {
                wholeRow(pass(y));
                if (wholeRows > 0) --wholeRows;
                advance(y);
            }
            continue;
        }
        for (std::int64_t j = 0; j <= segments; ++j)
            starts[static_cast<std::size_t>(j)] = width * j / segments;
        // Every thread that joins takes the next segment of the next row, and waits for the row above to be
        // done; whoever ends a row's last segment checks its seams and hands the row on. A taken segment
        // always belongs to a running thread, so the caller alone still gets through the band.
        const auto perRow = static_cast<std::uint64_t>(segments);
        const auto items = static_cast<std::uint64_t>(bottom - top) * perRow;
        std::atomic<std::uint64_t> taken{0}, finished{0};
        std::atomic<std::int64_t> rowsDone{top};
        // Set when a thread fails (out of memory), with every turn passed, so that none waits for a row
        // that will never be done.
        std::atomic<bool> failed{false};
        parallelFor(static_cast<std::size_t>(segments), [&](std::size_t) {
            for (std::uint64_t item = taken.fetch_add(1); item < items; item = taken.fetch_add(1)) {
                const std::int64_t y = top + static_cast<std::int64_t>(item / perRow);
                awaitTurn(rowsDone, y);
                if (failed.load(std::memory_order_relaxed)) return;
                try {
                    const Pass p = pass(y);
                    segment(p, static_cast<std::size_t>(item % perRow));
                    if (finished.fetch_add(1, std::memory_order_acq_rel) + 1 !=
                        static_cast<std::uint64_t>(y - top + 1) * perRow)
                        continue;
                    if (wholeRows > 0)
                        --wholeRows;
                    else if (seams(p) > width / 2)
                        wholeRows = wholeAfterMiss;
                    advance(y);
                } catch (...) {
                    failed.store(true, std::memory_order_relaxed);
                    passTurn(rowsDone, std::numeric_limits<std::int64_t>::max());
                    throw;
                }
                passTurn(rowsDone, y + 1);
            }
        });
    }
}

IndexedImage ColorQuantizer::quantize(const LinearImage& image, DitherMethod dither, float strength,
                                      const std::optional<Transparency>& transparent,
                                      Threading threading) const {
    const std::int64_t width = image.width, height = image.height;
    const auto count = static_cast<std::size_t>(image.pixelCount());
    const float s = unit(strength);
    // Flags as bytes: cheaper to test per pixel than a vector<bool>.
    std::vector<std::uint8_t> masked;
    if (transparent) {
        precondition(transparent->mask.size() == count, "a transparency mask holds one flag per pixel");
        masked.assign(transparent->mask.begin(), transparent->mask.end());
    }
    IndexedImage::Bytes out(count, 0);
    const float* pixels = image.pixels.data();

    switch (dither) {
    case DitherMethod::none:
        forRows(width, height, threading, [&](std::int64_t y) {
            const auto first = static_cast<std::size_t>(y * width);
            // All conversions of a row first, then all searches: the long conversions of many pixels
            // overlap, instead of waiting behind each search's branches.
            std::vector<ColorSpace::Lab> labs(static_cast<std::size_t>(width));
            for (std::size_t x = 0; x < labs.size(); ++x) {
                const float* p = pixels + 3 * (first + x);
                labs[x] = ColorSpace::oklab(notNegative(p[0]), notNegative(p[1]), notNegative(p[2]));
            }
            matchRow(labs, masked.empty() ? nullptr : masked.data() + first, out.data() + first);
        });
        break;
    case DitherMethod::ordered: {
        const float amplitude = s * 48 / 255;
        std::array<std::array<float, 4>, 4> offsets;
        for (std::size_t row = 0; row < 4; ++row)
            for (std::size_t column = 0; column < 4; ++column)
                offsets[row][column] =
                    amplitude * ((static_cast<float>(orderedMatrix[row][column]) + 0.5f) * 0.0625f - 0.5f);
        // Worth its 4,096 curve evaluations only on pictures larger than that.
        const std::optional<OrderedTable> table =
            count >= 4096 ? std::optional<OrderedTable>(OrderedTable(offsets)) : std::nullopt;
        forRows(width, height, threading, [&](std::int64_t y) {
            const auto first = static_cast<std::size_t>(y * width);
            const auto matrixRow = static_cast<std::size_t>(y % 4);
            std::vector<ColorSpace::Lab> labs(static_cast<std::size_t>(width));
            for (std::size_t x = 0; x < labs.size(); ++x) {
                const float offset = offsets[matrixRow][x % 4];
                const float* p = pixels + 3 * (first + x);
                std::array<float, 3> c;
                for (std::size_t k = 0; k < 3; ++k) {
                    const float v = unit(p[k]);
                    const int byte = table ? table->byteOf(v) : -1;
                    c[k] = byte >= 0 ? table->dithered(matrixRow, x % 4, byte)
                                     : ColorSpace::decode(ColorSpace::encode(v) + offset);
                }
                labs[x] = ColorSpace::oklab(c[0], c[1], c[2]);
            }
            matchRow(labs, masked.empty() ? nullptr : masked.data() + first, out.data() + first);
        });
        break;
    }
    case DitherMethod::floydSteinberg:
        diffuse(
            width, height,
            [&](std::int64_t y, float* into) {
                std::copy_n(pixels + 3 * static_cast<std::size_t>(y * width), 3 * width, into);
            },
            s, masked.empty() ? nullptr : masked.data(), out.data(), threading);
        break;
    }

    if (transparent)
        for (std::size_t i = 0; i < count; ++i)
            if (masked[i]) out[i] = transparent->index;
    return IndexedImage(width, height, std::move(out));
}

IndexedImage ColorQuantizer::quantize(const RGBAImage& picture, DitherMethod dither, float strength) const {
    if (dither != DitherMethod::floydSteinberg) {
        LinearImage image(picture);
        image.alpha.reset();
        return quantize(image, dither, strength, std::nullopt);
    }
    precondition(picture.width >= 0 && picture.height >= 0 &&
                     picture.pixels.size() == 4 * static_cast<std::size_t>(picture.width * picture.height),
                 "RGBA pixels must be 4 * width * height bytes");
    IndexedImage::Bytes out(static_cast<std::size_t>(picture.width * picture.height));
    diffuse(
        picture.width, picture.height,
        [&](std::int64_t y, float* into) {
            LinearImage::decode(picture.pixels.data() + 4 * static_cast<std::size_t>(y * picture.width),
                                static_cast<std::size_t>(picture.width), into);
        },
        unit(strength), nullptr, out.data(), Threading::parallel);
    return IndexedImage(picture.width, picture.height, std::move(out));
}

std::set<std::uint8_t> ColorQuantizer::allowedIndices(const GameProfile& profile, bool allowFullbrights,
                                                      SurfaceKind kind) {
    std::optional<std::pair<std::uint8_t, std::uint8_t>> range;
    if (const auto fullbright = profile.fullbrightRange()) range = std::pair{fullbright->lowerBound, fullbright->upperBound};
    return allowedIndices(range, profile.transparentIndex(), allowFullbrights, kind == SurfaceKind::transparent);
}

} // namespace radidu
