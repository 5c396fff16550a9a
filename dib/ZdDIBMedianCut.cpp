// Reduction to 8 or 4 bits with a palette made by a variance-driven median cut.
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "ZdDIBInternal.h"

namespace ZdDIB {

namespace {

// A colour to reduce: a histogram bin or a colour table entry. Its weight becomes its new palette
// index once the cut reaches its leaf; its key is the bin key or the old index.
struct TEntry {
    int32_t Red;
    int32_t Green;
    int32_t Blue;
    uint32_t Weight;
    uint32_t Key;
};

// One pixel of the picture, weight 1.
struct TPixel {
    // The members are in blue, green, red order to match a 24-bit row's bytes, which lets
    // ReduceHigh fill an array of these with one memcpy per row.
    uint8_t Blue;
    uint8_t Green;
    uint8_t Red;
};

int Value(const TEntry& e, int channel) {
    return channel == 0 ? e.Red : channel == 1 ? e.Green : e.Blue;
}
int Value(const TPixel& p, int channel) {
    return channel == 0 ? p.Red : channel == 1 ? p.Green : p.Blue;
}
// A histogram bin or colour table entry weighs as many pixels as it stands for; a pixel weighs
// one.
uint64_t Weight(const TEntry& e) {
    return e.Weight;
}
uint64_t Weight(const TPixel&) {
    return 1;
}
// Once its leaf is reached, an entry's Weight holds its palette index, which the callers read back
// through its Key. Pixels keep nothing and are placed through the tree instead.
void Assign(TEntry& e, uint32_t index) {
    e.Weight = index;
}
void Assign(TPixel&, uint32_t) {}

// A DivideID of 0 to 2 names a channel; this value marks a leaf.
constexpr uint8_t kLeaf = 3;
// Nodes that the cut never fills keep this, so that a walk reaching one fails loudly.
constexpr uint8_t kUnused = 0xFF;
// A full tree of depth 8 has 1 + 2 + … + 256 = 511 nodes, so 512 slots hold the deepest cut made
// here.
constexpr size_t kMaxNodes = 512;

// A node of the split tree: a channel (0 red, 1 green, 2 blue) and the threshold that sends a
// colour to the lower child (threshold ≥ value) or the upper one; or a leaf with its index.
struct TNode {
    uint8_t DivideID = kUnused;
    long double Threshold = 0;
    int64_t Limit = 0;  // the threshold's integer part: value ≤ Limit ⇔ value ≤ Threshold
    uint8_t PaletteIndex = 0;
    uint32_t Lower = 0;
    uint32_t Upper = 0;
};

template <typename T>
std::vector<T> WorkBuffer(size_t count) {
    try {
        return std::vector<T>(count);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

// The cut over entries [s, e) to a fixed depth. Means and variances are taken in extended
// precision from sums that are exact in 64-bit integers.
template <typename Entry>
class TMedianCut {
  public:
    // blueWeight: the factor of the green variance in the test that picks blue over green.
    TMedianCut(std::span<Entry> entries, int depth, int blueWeight,
               const TProgressCallback& progress)
        : entries_(entries), depth_(depth), blueWeight_(blueWeight), progress_(progress) {}

    // The root takes slot 0; every child takes the next slot from nextNode_, which starts at 1.
    void Run() { Cut(0, entries_.size(), 0, 0); }
    const std::vector<RGBQUAD>& Palette() const { return palette_; }
    const std::array<TNode, kMaxNodes>& Tree() const { return tree_; }

  private:
    struct TStatistics {
        std::array<long double, 3> Mean;
        std::array<long double, 3> Variance;
    };

    // The range must have a positive total weight. Cut never calls this for an empty range, and
    // every entry the callers pass weighs at least one.
    TStatistics Statistics(size_t s, size_t e) const {
        uint64_t total = 0;
        std::array<uint64_t, 3> sums{};
        std::array<uint64_t, 3> squares{};
        for (size_t i = s; i < e; ++i) {
            const uint64_t w = Weight(entries_[i]);
            total += w;
            for (int c = 0; c < 3; ++c) {
                // Each value is at most 255, so a square adds at most 65025 per unit of weight and
                // the 64-bit sums stay exact.
                const auto v = static_cast<uint64_t>(Value(entries_[i], c));
                sums[static_cast<size_t>(c)] += w * v;
                squares[static_cast<size_t>(c)] += w * v * v;
            }
        }
        TStatistics stats{};
        const auto weight = static_cast<long double>(total);
        for (size_t c = 0; c < 3; ++c) {
            stats.Mean[c] = static_cast<long double>(sums[c]) / weight;
            stats.Variance[c] =
                static_cast<long double>(squares[c]) / weight - stats.Mean[c] * stats.Mean[c];
        }
        return stats;
    }

    int Channel(const TStatistics& stats) const {
        const long double r = stats.Variance[0];
        const long double g = stats.Variance[1];
        const long double b = stats.Variance[2];
        // Red wins when its variance is at least 4/3 of green's and 2/3 of blue's. Otherwise blue
        // wins if red still beat green, or if blue's variance exceeds blueWeight/2 of green's;
        // green takes the rest. With blueWeight 3, variances r=10, g=30, b=20 fail the red test,
        // and 2b = 40 is not above 3g = 90, so green is cut.
        if (4 * g <= 3 * r && 2 * b <= 3 * r)
            return 0;
        if (3 * r > 4 * g || 2 * b > blueWeight_ * g)
            return 2;
        return 1;
    }

    // Entries whose channel value is at most the limit go before the split point, the others
    // after it. Both scans stay inside the range.
    size_t Partition(size_t s, size_t e, int channel, int64_t limit) {
        // A two-ended scan: i skips entries that belong low, j skips those that belong high, and
        // each misplaced pair is swapped. The split point can equal s or e when every entry falls
        // on one side, for instance when all share the channel value.
        size_t i = s;
        size_t j = e;
        for (;;) {
            while (i < j && Value(entries_[i], channel) <= limit)
                ++i;
            while (j > i && Value(entries_[j - 1], channel) > limit)
                --j;
            if (i >= j)
                return i;
            std::swap(entries_[i], entries_[j - 1]);
        }
    }

    void Leaf(size_t s, size_t e, const TStatistics& stats, uint32_t node) {
        // Palette indices follow the order in which leaves are made, which is upper subtrees
        // before lower ones.
        const auto index = static_cast<uint32_t>(palette_.size());
        const auto rounded = [](long double mean) {
            return static_cast<uint8_t>(std::lrint(mean));
        };
        // The means are rounded to the nearest integer and stored in RGBQUAD's blue, green, red,
        // reserved order.
        palette_.push_back(
            {rounded(stats.Mean[2]), rounded(stats.Mean[1]), rounded(stats.Mean[0]), 0});
        for (size_t i = s; i < e; ++i)
            Assign(entries_[i], index);
        tree_[node] = {kLeaf, 0, 0, static_cast<uint8_t>(index), 0, 0};
        // Leaf and Empty each report once per leaf position, so a cut of depth d reports exactly
        // 2^d times whatever the data.
        progress_();
    }

    void Cut(size_t s, size_t e, int depth, uint32_t node) {
        // An empty side of a split gets no palette entry, and the node slot already numbered for
        // it stays kUnused.
        if (s == e) {
            Empty(depth);
            return;
        }
        const TStatistics stats = Statistics(s, e);
        if (depth == depth_) {
            Leaf(s, e, stats, node);
            return;
        }
        const int channel = Channel(stats);
        const long double mean = stats.Mean[static_cast<size_t>(channel)];
        // Channel values are integers, so comparing with the floored mean splits as the mean
        // would. A mean of 100.6 gives a limit of 100, sending 100 low and 101 high.
        const auto limit = static_cast<int64_t>(std::floor(mean));
        const size_t f = Partition(s, e, channel, limit);
        tree_[node] = {static_cast<uint8_t>(channel), mean, limit, 0, 0, 0};
        // The upper child is numbered and cut before the lower one, which fixes both the node
        // slots and the palette order.
        tree_[node].Upper = nextNode_++;
        Cut(f, e, depth + 1, tree_[node].Upper);
        tree_[node].Lower = nextNode_++;
        Cut(s, f, depth + 1, tree_[node].Lower);
    }

    // An empty part still reports each leaf position below it.
    void Empty(int depth) {
        if (depth == depth_) {
            progress_();
            return;
        }
        Empty(depth + 1);
        Empty(depth + 1);
    }

    std::span<Entry> entries_;
    int depth_;
    int blueWeight_;
    const TProgressCallback& progress_;
    std::vector<RGBQUAD> palette_;
    std::array<TNode, kMaxNodes> tree_{};
    uint32_t nextNode_ = 1;
};

void CheckTrueColor(const TZdDIBInfos& source, const char* name) {
    if (source.Header.biBitCount != 24)
        throw EZdDIBBadDIBType(std::string(name) + ": Invalid Bitcount");
}

// Writes each pixel's new index, one byte per pixel or two per byte (the even column high).
template <typename IndexOf>
TZdDIBInfos WriteIndices(const TZdDIBInfos& source, bool useFMO, int bits,
                         const std::vector<RGBQUAD>& palette, IndexOf indexOf) {
    // ConvertedRecord's rows start zeroed, which the 4-bit branch relies on when it ORs two
    // nibbles into a byte.
    TZdDIBInfos target = ConvertedRecord(source, bits, useFMO);
    const int64_t width = source.Header.biWidth;
    // Source and target rows are each padded to their own stride, so each row's start is computed
    // separately.
    const int64_t from = BytesPerRow(width, source.Header.biBitCount);
    const int64_t to = BytesPerRow(width, bits);
    for (int64_t y = 0; y < RowCount(source.Header); ++y) {
        const uint8_t* in = source.Bits() + y * from;
        uint8_t* out = target.Bits() + y * to;
        if (bits == 8) {
            for (int64_t x = 0; x < width; ++x)
                out[x] = indexOf(in, x);
        } else {
            for (int64_t x = 0; x < width; ++x) {
                const int index = indexOf(in, x);
                // Even columns fill the high nibble: index 5 at x = 0 and index 9 at x = 1 make
                // the byte 0x59.
                out[x / 2] = static_cast<uint8_t>(out[x / 2] | (x % 2 == 0 ? index << 4 : index));
            }
        }
    }
    SetColorTable(target, palette);
    return target;
}

// The 5-6-5 histogram key of a blue-green-red pixel.
uint32_t KeyOf(const uint8_t* p) {
    // Keeps the top 5 bits of red and blue and the top 6 of green. Blue 16, green 32 and red 48
    // give (6 << 11) + (8 << 5) + 2 = 12546.
    return uint32_t{p[2]} >> 3 << 11 | uint32_t{p[1]} >> 2 << 5 | uint32_t{p[0]} >> 3;
}

TZdDIBInfos ReduceLow(const TZdDIBInfos& source, bool useFMO, const TProgressCallback& progress,
                      int depth, const char* name) {
    CheckTrueColor(source, name);
    // Each bin sums the low bits its key drops, and counts its pixels.
    struct TBin {
        uint32_t Red = 0;
        uint32_t Green = 0;
        uint32_t Blue = 0;
        uint32_t Count = 0;
    };
    std::vector<TBin> bins = WorkBuffer<TBin>(65536);
    const int64_t width = source.Header.biWidth;
    const int64_t rowSize = BytesPerRow(width, 24);
    for (int64_t y = 0; y < RowCount(source.Header); ++y) {
        const uint8_t* p = source.Bits() + y * rowSize;
        for (int64_t x = 0; x < width; ++x, p += 3) {
            TBin& bin = bins[KeyOf(p)];
            // Low bits are summed per bin so that the bin's colour can be the mean of its pixels
            // rather than the bottom of its range.
            bin.Red += p[2] & 7;
            bin.Green += p[1] & 3;
            bin.Blue += p[0] & 7;
            ++bin.Count;
        }
    }
    std::vector<TEntry> entries;
    for (uint32_t key = 0; key < bins.size(); ++key) {
        const TBin& bin = bins[key];
        if (bin.Count == 0)
            continue;
        // A bin's colour is its key's high bits plus its pixels' mean low bits, floored. Red
        // values 51 and 53 share the high part 48; their low bits 3 and 5 average 4, giving 52.
        // The bin's weight is its pixel count.
        entries.push_back({static_cast<int32_t>(bin.Red / bin.Count + 8 * (key >> 11)),
                           static_cast<int32_t>(bin.Green / bin.Count + 4 * (key >> 5 & 63)),
                           static_cast<int32_t>(bin.Blue / bin.Count + 8 * (key & 31)), bin.Count,
                           key});
    }
    TMedianCut<TEntry> cut(entries, depth, 3, progress);
    cut.Run();
    std::vector<uint8_t> table = WorkBuffer<uint8_t>(65536);
    // After the cut each entry's Weight is its palette index, so this maps every key present in
    // the picture to its colour. Keys with no pixels keep 0 and are never looked up.
    for (const TEntry& e : entries)
        table[e.Key] = static_cast<uint8_t>(e.Weight);
    return WriteIndices(
        source, useFMO, depth, cut.Palette(),
        [&table](const uint8_t* row, int64_t x) { return table[KeyOf(row + 3 * x)]; });
}

TZdDIBInfos ReduceHigh(const TZdDIBInfos& source, bool useFMO, const TProgressCallback& progress,
                       int depth, const char* name) {
    CheckTrueColor(source, name);
    const int64_t width = source.Header.biWidth;
    const int64_t rowSize = BytesPerRow(width, 24);
    const int64_t rows = RowCount(source.Header);
    // The pixels are copied without row padding because the cut reorders them in place.
    std::vector<TPixel> pixels = WorkBuffer<TPixel>(static_cast<size_t>(width * rows));
    for (int64_t y = 0; y < rows; ++y)
        std::memcpy(&pixels[static_cast<size_t>(y * width)], source.Bits() + y * rowSize,
                    static_cast<size_t>(3 * width));
    TMedianCut<TPixel> cut(pixels, depth, 4, progress);
    cut.Run();
    const std::array<TNode, kMaxNodes>& tree = cut.Tree();
    return WriteIndices(
        source, useFMO, depth, cut.Palette(), [&tree](const uint8_t* row, int64_t x) {
            const uint8_t* p = row + 3 * x;
            const int values[3] = {p[2], p[1], p[0]};
            // The cut reordered the pixels, so each one is placed by walking from the root with
            // the same value-to-Limit rule Partition used. An identical value therefore reaches
            // the leaf its copy was assigned to.
            for (uint32_t node = 0;;) {
                const TNode& n = tree[node];
                if (n.DivideID == kLeaf)
                    return n.PaletteIndex;
                if (n.DivideID > 2)
                    throw EAssertionFailed("ConvertTrueColorTo8BitRGBHigh: Invalid DivideID",
                                           "ZdDIB", __LINE__);
                node = values[n.DivideID] <= n.Limit ? n.Lower : n.Upper;
            }
        });
}

}  // namespace

TZdDIBInfos ConvertTrueColorTo8BitRGBLow(const TZdDIBInfos& source, bool useFMO,
                                         const TProgressCallback& progress) {
    return ReduceLow(source, useFMO, progress, 8, "ConvertTrueColorTo8BitRGBLow");
}

TZdDIBInfos ConvertTrueColorTo4BitRGBLow(const TZdDIBInfos& source, bool useFMO,
                                         const TProgressCallback& progress) {
    return ReduceLow(source, useFMO, progress, 4, "ConvertTrueColorTo4BitRGBLow");
}

TZdDIBInfos ConvertTrueColorTo8BitRGBHigh(const TZdDIBInfos& source, bool useFMO,
                                          const TProgressCallback& progress) {
    return ReduceHigh(source, useFMO, progress, 8, "ConvertTrueColorTo8BitRGBHigh");
}

TZdDIBInfos ConvertTrueColorTo4BitRGBHigh(const TZdDIBInfos& source, bool useFMO,
                                          const TProgressCallback& progress) {
    return ReduceHigh(source, useFMO, progress, 4, "ConvertTrueColorTo4BitRGBHigh");
}

TZdDIBInfos Convert8BitRGBTo4BitRGB(const TZdDIBInfos& source, bool useFMO,
                                    const TProgressCallback& progress) {
    if (source.Header.biBitCount != 8 || source.Header.biCompression != BI_RGB)
        throw EZdDIBBadDIBType("Convert8BitRGBTo4BitRGB: Invalid Bitcount or Compression");
    std::vector<TEntry> all(256);
    for (uint32_t j = 0; j < all.size(); ++j) {
        const RGBQUAD& c = source.Colors[j];
        // Key keeps the old index, and Weight starts as a use count.
        all[j] = {c.rgbRed, c.rgbGreen, c.rgbBlue, 0, j};
    }
    const int64_t width = source.Header.biWidth;
    const int64_t rowSize = BytesPerRow(width, 8);
    for (int64_t y = 0; y < RowCount(source.Header); ++y)
        for (int64_t x = 0; x < width; ++x)
            ++all[source.Bits()[y * rowSize + x]].Weight;
    std::vector<TEntry> used;
    for (const TEntry& e : all)
        if (e.Weight != 0)
            used.push_back(e);
    // Only used colours enter the cut, each weighted by how many pixels use it, so unused table
    // entries do not pull the palette.
    TMedianCut<TEntry> cut(used, 4, 3, progress);
    cut.Run();
    // Maps old index to new index; indices no pixel uses stay 0 and are never looked up.
    std::array<uint8_t, 256> table{};
    for (const TEntry& e : used)
        table[e.Key] = static_cast<uint8_t>(e.Weight);
    return WriteIndices(source, useFMO, 4, cut.Palette(),
                        [&table](const uint8_t* row, int64_t x) { return table[row[x]]; });
}

}  // namespace ZdDIB
