/*
 * Tests PaletteBuilder, which turns a LinearImage into up to a requested number of sRGB colours by
 * median cut, variance cut, octree or k-means. PaletteBuilder::samples merges pixels of the same
 * encoded colour into one weighted sample, and each method groups sample indices; a group's colour
 * is its weighted average in linear light. plainCut and plainKMeans restate the cut and k-means
 * steps with copied lists and plain loops, and the builder's groups must equal theirs exactly,
 * order included, so any change to tie handling, sort stability or split placement shows up here.
 */
#include "RADIdu/Imaging/PaletteBuilder.h"

#include "ImagingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>

using namespace radidu;
using Groups = PaletteBuilder::Groups;

namespace {

using Sample = PaletteBuilder::Sample;

// Only the Oklab coordinates and weight are set; the other fields keep their defaults.
Sample sampleAt(float l, float a, float b, float weight = 1) {
    Sample s;
    s.lab = {l, a, b};
    s.weight = weight;
    return s;
}

// Colours fill the image row by row, every one fully opaque.
LinearImage fromBytes(std::int64_t width, std::int64_t height, const std::vector<RGB8>& colours) {
    RGBAImage::Bytes bytes;
    for (const auto c : colours)
        bytes.insert(bytes.end(), {c.r, c.g, c.b, 255});
    return LinearImage(RGBAImage(width, height, bytes));
}

// The cut as plainly as it can be written: a copied member list per box, a stable sort per split and the
// statistics summed over the members in order.
Groups plainCut(const std::vector<Sample>& samples, std::int64_t count, bool byError) {
    // members indexes samples; priority decides which box splits next and axis is the coordinate
    // it splits along, 0 for l, 1 for a and 2 for b.
    struct Box {
        std::vector<std::int64_t> members;
        float priority;
        int axis;
    };
    const auto coordinate = [&](std::int64_t m, int axis) {
        const auto& lab = samples[static_cast<std::size_t>(m)].lab;
        return axis == 0 ? lab.l : axis == 1 ? lab.a : lab.b;
    };
    const auto make = [&](std::vector<std::int64_t> members) {
        Box box{std::move(members), -1, 0};
        // Boxes of one or no member keep priority -1, so they are never picked.
        if (box.members.size() <= 1) return box;
        float w = 0, low[3], high[3], s[3] = {0, 0, 0}, q[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k)
            low[k] = high[k] = coordinate(box.members[0], k);
        for (const auto m : box.members) {
            const float weight = samples[static_cast<std::size_t>(m)].weight;
            w += weight;
            for (int k = 0; k < 3; ++k) {
                const float x = coordinate(m, k);
                low[k] = std::min(low[k], x);
                high[k] = std::max(high[k], x);
                s[k] += weight * x;
                q[k] += weight * x * x;
            }
        }
        float measure[3];
        for (int k = 0; k < 3; ++k)
            measure[k] = byError ? q[k] - s[k] * s[k] / w : high[k] - low[k];
        // A tie keeps the earlier axis.
        for (int k = 1; k < 3; ++k)
            if (measure[k] > measure[box.axis]) box.axis = k;
        // By error, a box's priority is its total error over all three axes; otherwise it is its
        // widest range.
        box.priority = byError ? measure[0] + measure[1] + measure[2] : measure[box.axis];
        return box;
    };
    std::vector<std::int64_t> all(samples.size());
    std::iota(all.begin(), all.end(), 0);
    std::vector<Box> boxes{make(all)};
    // The first box of highest priority splits; when no box has a positive priority no split can
    // help, and the cut stops short of count.
    while (static_cast<std::int64_t>(boxes.size()) < count) {
        std::size_t pick = 0;
        for (std::size_t i = 1; i < boxes.size(); ++i)
            if (boxes[i].priority > boxes[pick].priority) pick = i;
        if (!(boxes[pick].priority > 0)) break;
        auto members = boxes[pick].members;
        const int axis = boxes[pick].axis;
        // A stable sort keeps equal coordinates in index order, which the builder has to match.
        std::stable_sort(members.begin(), members.end(), [&](std::int64_t x, std::int64_t y) {
            return coordinate(x, axis) < coordinate(y, axis);
        });
        // The split point comes from the builder's own functions, tested on their own below.
        const auto split = byError ? PaletteBuilder::leastErrorSplit(members, samples)
                                   : PaletteBuilder::medianSplit(members, samples);
        // The lower part replaces the box in place and the upper part goes to the end, which fixes
        // the group order.
        boxes[pick] = make({members.begin(), members.begin() + split});
        boxes.push_back(make({members.begin() + split, members.end()}));
    }
    Groups groups;
    for (auto& box : boxes)
        groups.push_back(box.members);
    return groups;
}

// k-means with the outward search for every sample, clusters compared and centres averaged as lists.
Groups plainKMeans(const std::vector<Sample>& samples, const Groups& seeds) {
    // previous starts as the non-empty seeds, so the first pass converges only if it gives back
    // exactly those.
    Groups previous;
    std::vector<ColorSpace::Lab> centres;
    const auto mean = [&](const std::vector<std::int64_t>& members) {
        float w = 0, l = 0, a = 0, b = 0;
        for (const auto m : members) {
            const auto& s = samples[static_cast<std::size_t>(m)];
            w += s.weight;
            l += s.weight * s.lab.l;
            a += s.weight * s.lab.a;
            b += s.weight * s.lab.b;
        }
        return ColorSpace::Lab{l / w, a / w, b / w};
    };
    for (const auto& seed : seeds)
        if (!seed.empty()) {
            previous.push_back(seed);
            centres.push_back(mean(seed));
        }
    // At most twelve passes.
    for (int pass = 0; pass < 12; ++pass) {
        std::vector<std::int64_t> order(centres.size());
        std::iota(order.begin(), order.end(), 0);
        // Centres sorted by lightness, ties in index order; nearest searches outward from the
        // sample's lightness in this order.
        std::stable_sort(order.begin(), order.end(), [&](auto x, auto y) {
            return centres[static_cast<std::size_t>(x)].l < centres[static_cast<std::size_t>(y)].l;
        });
        std::vector<float> lightness;
        for (const auto o : order)
            lightness.push_back(centres[static_cast<std::size_t>(o)].l);
        Groups clusters(centres.size());
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const auto position = PaletteBuilder::nearest(samples[i].lab, order, lightness, centres);
            // nearest returns a position in order, mapped back here to a centre index.
            clusters[static_cast<std::size_t>(order[static_cast<std::size_t>(position)])].push_back(
                static_cast<std::int64_t>(i));
        }
        // Convergence needs clusters equal member for member, not just unchanged centres.
        const bool converged = clusters == previous;
        previous = clusters;
        if (converged) break;
        // An empty cluster keeps its centre from the pass before.
        for (std::size_t c = 0; c < centres.size(); ++c)
            if (!clusters[c].empty()) centres[c] = mean(clusters[c]);
    }
    // The result keeps any empty clusters.
    return previous;
}

} // namespace

TEST(PaletteBuilder, MethodsByRawValue) {
    using M = PaletteBuilder::Method;
    for (const M m : {M::medianCut, M::varianceCut, M::octree, M::kMeans})
        EXPECT_EQ(paletteMethodFromRawValue(rawValue(m)), m);
    EXPECT_EQ(rawValue(M::kMeans), "kMeans");
    // Raw values match case-sensitively.
    EXPECT_FALSE(paletteMethodFromRawValue("kmeans"));
}

TEST(PaletteBuilder, FewColoursComeBackAsTheyAreInPackedOrder) {
    std::vector<RGB8> colours;
    std::mt19937 random(3);
    // Blue is the index, so all 200 colours differ.
    for (int i = 0; i < 200; ++i)
        colours.push_back({static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                           static_cast<std::uint8_t>(i)});
    std::vector<RGB8> pixels = colours;
    // The first 56 colours appear twice, filling the 256 pixels.
    pixels.insert(pixels.end(), colours.begin(), colours.begin() + 56);
    const auto image = fromBytes(16, 16, pixels);
    auto expected = colours;
    std::sort(expected.begin(), expected.end(),
              [](RGB8 x, RGB8 y) { return std::tie(x.r, x.g, x.b) < std::tie(y.r, y.g, y.b); });
    using M = PaletteBuilder::Method;
    for (const M m : {M::medianCut, M::varianceCut, M::octree, M::kMeans})
        EXPECT_EQ(PaletteBuilder{m}.colors(image, 256), expected);
    const auto samples = PaletteBuilder::samples(image);
    EXPECT_EQ(samples.size(), 200u);
    const auto twice =
        std::count_if(samples.begin(), samples.end(), [](const Sample& s) { return s.weight == 2; });
    EXPECT_EQ(twice, 56);
}

TEST(PaletteBuilder, ExcludedPixelsAreIgnored) {
    const auto image = fromBytes(2, 1, {{255, 0, 0}, {0, 0, 255}});
    // A true entry excludes that pixel.
    const std::vector<bool> none{true, true};
    EXPECT_TRUE(PaletteBuilder{}.colors(image, 4, &none).empty());
    const std::vector<bool> first{true, false};
    EXPECT_EQ(PaletteBuilder{}.colors(image, 4, &first), (std::vector<RGB8>{{0, 0, 255}}));
}

TEST(PaletteBuilder, GroupColourIsTheWeightedLinearAverage) {
    // Black and white averaged in linear light: 0.5, which encodes to 188, not 128.
    const auto image = fromBytes(2, 1, {{0, 0, 0}, {255, 255, 255}});
    EXPECT_EQ(PaletteBuilder{PaletteBuilder::Method::medianCut}.colors(image, 1),
              (std::vector<RGB8>{{188, 188, 188}}));
}

TEST(PaletteBuilder, SplitsOfSortedMembers) {
    const std::vector<Sample> weighted = {sampleAt(0, 0, 0, 1), sampleAt(0.1f, 0, 0, 1),
                                          sampleAt(0.2f, 0, 0, 1), sampleAt(0.3f, 0, 0, 5)};
    const std::vector<std::int64_t> members = {0, 1, 2, 3};
    // Weights 1, 1, 1 and 5: the split at 3 leaves the weight-5 sample alone in the upper part.
    EXPECT_EQ(PaletteBuilder::medianSplit(members, weighted), 3);
    // Two tight runs: the least error splits between them.
    const std::vector<Sample> runs = {sampleAt(0, 0, 0), sampleAt(0.01f, 0, 0), sampleAt(0.02f, 0, 0),
                                      sampleAt(0.9f, 0, 0), sampleAt(0.91f, 0, 0)};
    EXPECT_EQ(PaletteBuilder::leastErrorSplit(std::vector<std::int64_t>{0, 1, 2, 3, 4}, runs), 3);
    // Members need not be in index order.
    EXPECT_EQ(PaletteBuilder::leastErrorSplit(std::vector<std::int64_t>{3, 0}, runs), 1);
}

TEST(PaletteBuilder, VarianceCutSplitsTheLargestErrorAlongItsWidestAxis) {
    // A tight dark pair and a light pair spread along a.
    const std::vector<Sample> samples = {sampleAt(0.10f, 0, 0), sampleAt(0.12f, 0, 0),
                                         sampleAt(0.8f, -0.2f, 0), sampleAt(0.8f, 0.2f, 0)};
    // One split separates the pairs along l; at three the light pair splits, as its spread along a
    // holds far more error than the dark pair's along l.
    EXPECT_EQ(PaletteBuilder::cut(samples, 2, true), (Groups{{0, 1}, {2, 3}}));
    EXPECT_EQ(PaletteBuilder::cut(samples, 3, true), (Groups{{0, 1}, {2}, {3}}));
    // More groups than samples: every box ends with one member.
    EXPECT_EQ(PaletteBuilder::cut(samples, 10, true), (Groups{{0}, {2}, {3}, {1}}));
    EXPECT_EQ(PaletteBuilder::cut(samples, 10, false).size(), 4u);
}

TEST(PaletteBuilder, CutsAndKMeansMatchTheirPlainForms) {
    // Large enough that the biggest boxes are split several at a time.
    const LinearImage image(radidu::testing::photoLike(192, 11));
    const auto samples = PaletteBuilder::samples(image);
    ASSERT_GT(samples.size(), 20000u);
    for (const bool byError : {false, true})
        for (const std::int64_t count : {1, 7, 64, 255})
            EXPECT_EQ(PaletteBuilder::cut(samples, count, byError), plainCut(samples, count, byError))
                << byError << " " << count;
    // Boxes this large are sorted and split by several threads.
    const auto large = PaletteBuilder::samples(LinearImage(radidu::testing::photoLike(448, 12)));
    ASSERT_GT(large.size(), 140000u);
    for (const bool byError : {false, true})
        EXPECT_EQ(PaletteBuilder::cut(large, 6, byError), plainCut(large, 6, byError)) << byError;
    // k-means seeded by a variance cut, once with 64 groups and once with 300.
    const auto seeds = PaletteBuilder::cut(samples, 64, true);
    EXPECT_EQ(PaletteBuilder::kMeans(samples, seeds), plainKMeans(samples, seeds));
    const auto many = PaletteBuilder::cut(samples, 300, true);
    EXPECT_EQ(PaletteBuilder::kMeans(samples, many), plainKMeans(samples, many));
}

TEST(PaletteBuilder, NearestCentreTieGoesToTheFirstMet) {
    // Centres at lightness 0.25 and 0.75: a sample at 0.5 is exactly as far from both; the upward side is
    // examined first.
    const std::vector<ColorSpace::Lab> centres = {{0.75f, 0, 0}, {0.25f, 0, 0}, {0.875f, 0, 0}};
    const std::vector<std::int64_t> order = {1, 0, 2};
    const std::vector<float> lightness = {0.25f, 0.75f, 0.875f};
    // Position 1 in order is the centre at 0.75, the upper side of the tie.
    EXPECT_EQ(PaletteBuilder::nearest({0.5f, 0, 0}, order, lightness, centres), 1);
    EXPECT_EQ(PaletteBuilder::nearest({0.45f, 0, 0}, order, lightness, centres), 0);
    // A sample beyond every centre goes to the lightest one.
    EXPECT_EQ(PaletteBuilder::nearest({2, 0, 0}, order, lightness, centres), 2);
    // Samples at that midpoint join the upper centre in k-means too.
    const std::vector<Sample> samples = {sampleAt(0.25f, 0, 0), sampleAt(0.5f, 0, 0), sampleAt(0.75f, 0, 0)};
    EXPECT_EQ(PaletteBuilder::kMeans(samples, Groups{{0}, {2}}), (Groups{{0}, {1, 2}}));
}

TEST(PaletteBuilder, KMeansKeepsEmptyClustersAndConvergesOnlyOnEqualClusters) {
    // Two identical seeds: every sample joins the first one met (the first in lightness order), the other
    // cluster stays empty; the empty seed gives no cluster at all.
    const std::vector<Sample> samples = {sampleAt(0.5f, 0, 0), sampleAt(0.5f, 0, 0)};
    EXPECT_EQ(PaletteBuilder::kMeans(samples, Groups{{0}, {1}, {}}), (Groups{{0, 1}, {}}));
    // Seeds that leave a sample out are not the clusters of the first pass, even where every seeded sample
    // stays: the centres move on and 0.4 changes sides.
    const std::vector<Sample> four = {sampleAt(0, 0, 0), sampleAt(0.3f, 0, 0), sampleAt(0.4f, 0, 0),
                                      sampleAt(1, 0, 0)};
    // Pass one gives {0,1},{2,3}, unequal to the seeds; the centres move to 0.15 and 0.7, 0.4
    // crosses to the first cluster, and pass three repeats pass two.
    EXPECT_EQ(PaletteBuilder::kMeans(four, Groups{{0}, {2, 3}}), (Groups{{0, 1, 2}, {3}}));
}

TEST(PaletteBuilder, OctreeMergesTheLightestNodesFirst) {
    // 150 pairs of colours that differ only in the last bit of blue: 300 leaves under 150 depth-7 nodes.
    // Pair j weighs j + 1, so reaching 256 leaves merges pairs 0 ... 43.
    std::vector<Sample> samples;
    for (int j = 0; j < 150; ++j)
        for (int bit = 0; bit < 2; ++bit) {
            Sample s;
            // Red and green keep pairs apart; blue differs only in its last bit within a pair.
            s.srgb = {static_cast<std::uint8_t>(j), static_cast<std::uint8_t>(j * 7 % 256),
                      static_cast<std::uint8_t>((j % 16) * 2 + bit)};
            s.weight = static_cast<float>(j + 1);
            samples.push_back(s);
        }
    const auto groups = PaletteBuilder::octree(samples, 256);
    EXPECT_EQ(groups.size(), 256u);
    std::vector<int> merged;
    std::size_t members = 0;
    for (const auto& g : groups) {
        members += g.size();
        // A merged pair holds samples 2j and 2j + 1, so g[0] / 2 is j.
        if (g.size() == 2) {
            EXPECT_EQ(g[0] + 1, g[1]);
            merged.push_back(static_cast<int>(g[0] / 2));
        }
    }
    // Every sample lands in exactly one group.
    EXPECT_EQ(members, 300u);
    std::sort(merged.begin(), merged.end());
    // 300 - 256 = 44 merges, taking pairs 0 to 43, the lightest.
    std::vector<int> lightest(44);
    std::iota(lightest.begin(), lightest.end(), 0);
    EXPECT_EQ(merged, lightest);
    // Asking for fewer leaves than a depth can give overshoots: one merge of a depth-1 node takes all.
    EXPECT_EQ(PaletteBuilder::octree(samples, 1).size(), 1u);
}

TEST(PaletteBuilder, SamplesCountTheEncodedBytesOfAnyValues) {
    std::mt19937 random(17);
    std::uniform_real_distribution<float> values(-0.2f, 1.2f);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<float> pixels(3 * 5000);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = i % 2 == 0 ? values(random)
                               : ColorSpace::linearTable()[static_cast<std::size_t>(byte(random) / 8)];
    // Negative zero and NaN must also encode to some byte and be counted.
    pixels[0] = -0.0f;
    pixels[1] = NAN;
    std::vector<bool> excluded(5000, false);
    excluded[7] = excluded[4999] = true;
    const LinearImage image(100, 50, pixels);
    // Keys pack r, g and b, so the map iterates in the order the samples are expected; each value
    // counts the pixels of that colour.
    std::map<std::uint32_t, float> expected;
    for (std::size_t i = 0; i < 5000; ++i) {
        if (excluded[i]) continue;
        const float* p = pixels.data() + 3 * i;
        ++expected[std::uint32_t{ColorSpace::encodedByte(p[0])} << 16 |
                   std::uint32_t{ColorSpace::encodedByte(p[1])} << 8 | ColorSpace::encodedByte(p[2])];
    }
    const auto samples = PaletteBuilder::samples(image, &excluded);
    ASSERT_EQ(samples.size(), expected.size());
    std::size_t at = 0;
    for (const auto& [key, weight] : expected) {
        const Sample& s = samples[at++];
        EXPECT_EQ(s.srgb, (RGB8{static_cast<std::uint8_t>(key >> 16), static_cast<std::uint8_t>(key >> 8),
                                static_cast<std::uint8_t>(key)}));
        EXPECT_EQ(s.weight, weight);
        // A sample's linear channels come from the table of its encoded bytes, and its Lab from
        // those channels.
        EXPECT_EQ(s.r, ColorSpace::linearTable()[s.srgb.r]);
        EXPECT_EQ(s.lab, ColorSpace::oklab(s.r, s.g, s.b));
    }
}
