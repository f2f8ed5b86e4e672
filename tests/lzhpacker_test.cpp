// Decoder tests: the known streams, block boundaries, the read-ahead past the
// end, the tree's update and rebuild, and round trips through the packer.
#include "packed/lzhpacker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "lzhuf/lzhuf_encode.h"

namespace {

// Feeds a whole file to the decoder in blocks of a chosen size; past the end
// it hands out zero bytes one at a time and counts them.
struct Feed {
    std::vector<uint8_t> file;
    size_t block_size = 16384;
    size_t next = 0;
    bool at_end = false;
    int past_end = 0;
    std::vector<uint8_t> block;
    std::vector<uint8_t> output;
    int output_handler_calls = 0;
};
Feed* feed = nullptr;

void feed_input() {
    lzh_input_pos = 0;
    if (feed->at_end) {
        feed->past_end += 1;
    } else if (feed->next < feed->file.size()) {
        size_t n = std::min(feed->block_size, feed->file.size() - feed->next);
        std::copy_n(feed->file.begin() + feed->next, n, feed->block.begin());
        feed->next += n;
        lzh_input_size = static_cast<int32_t>(n);
        return;
    } else {
        feed->at_end = true;
    }
    feed->block[0] = 0;
    lzh_input_size = 1;
}

void feed_output() { feed->output_handler_calls += 1; }

struct Decoded {
    std::vector<uint8_t> bytes;  // the output up to the unpacked size
    int32_t written;             // bytes the decoder wrote, overrun included
    int past_end;
};

// Decodes into a buffer of `room` bytes (64 when 0) whose limit must never be
// reached.
Decoded decode(const std::vector<uint8_t>& file, size_t block_size = 16384, int32_t room = 0) {
    Feed f;
    f.file = file;
    f.block_size = block_size;
    f.block.assign(block_size, 0xEE);
    f.output.assign(room > 0 ? room : 64, 0xEE);
    feed = &f;
    lzh_input_buffer = f.block.data();
    lzh_input_handler = feed_input;
    lzh_output_buffer = f.output.data();
    lzh_output_pos = 0;
    lzh_output_limit = static_cast<int32_t>(f.output.size());
    lzh_output_handler = feed_output;
    lzh_bit_buffer = 0;
    lzh_bit_count = 0;
    lzh_text_size = 0;
    feed_input();
    lzh_decode();
    feed = nullptr;
    EXPECT_EQ(f.output_handler_calls, 0) << "output ran into its limit";
    int32_t size = std::max(lzh_text_size, 0);
    Decoded d;
    d.written = lzh_output_pos;
    d.bytes.assign(f.output.begin(), f.output.begin() + std::min<int32_t>(size, lzh_output_pos));
    d.past_end = f.past_end;
    return d;
}

// Room for the size plus the longest overrun of a last match.
Decoded decode_roomy(const std::vector<uint8_t>& file, size_t block_size = 16384) {
    int32_t size = static_cast<int32_t>(file[13] | file[14] << 8 | file[15] << 16 | file[16] << 24);
    return decode(file, block_size, std::max(size, 0) + 64);
}

std::vector<uint8_t> packed_file_of(std::vector<uint8_t> size_and_stream) {
    std::vector<uint8_t> file(13, 0);
    file.insert(file.end(), size_and_stream.begin(), size_and_stream.end());
    return file;
}

std::vector<uint8_t> bytes_of(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

struct KnownStream {
    const char* name;
    std::vector<uint8_t> size_and_stream;
    std::string expected;
};

const std::vector<KnownStream>& known_streams() {
    static const std::vector<KnownStream> streams = {
        {"three literals", {0x03, 0, 0, 0, 0xF6, 0xFB, 0xBD, 0xE0}, "abc"},
        {"match copying its own output", {0x0C, 0, 0, 0, 0xF6, 0xFB, 0xBD, 0xF2, 0x40, 0x20}, "abcabcabcabc"},
        {"run from position code 0", {0x14, 0, 0, 0, 0xF6, 0xCE, 0x00, 0x00}, std::string(20, 'a')},
    };
    return streams;
}

TEST(LzhDecode, KnownStreamsDecodeAndReadOneByteAhead) {
    for (const KnownStream& k : known_streams()) {
        for (size_t block_size : {size_t{1}, size_t{5}, size_t{16384}}) {
            SCOPED_TRACE(std::string(k.name) + ", block size " + std::to_string(block_size));
            Decoded d = decode(packed_file_of(k.size_and_stream), block_size);
            EXPECT_EQ(d.bytes, bytes_of(k.expected));
            EXPECT_EQ(d.written, static_cast<int32_t>(k.expected.size()));
            EXPECT_EQ(d.past_end, 1);
        }
    }
}

TEST(LzhDecode, LeadingBytesAreIgnored) {
    std::mt19937 rng(7);
    for (const KnownStream& k : known_streams()) {
        SCOPED_TRACE(k.name);
        std::vector<uint8_t> file = packed_file_of(k.size_and_stream);
        for (int i = 0; i < 13; ++i) file[i] = static_cast<uint8_t>(rng());
        EXPECT_EQ(decode(file).bytes, bytes_of(k.expected));
    }
}

TEST(LzhDecode, SizeOfZeroOrLessWritesNothing) {
    for (int32_t size : {0, -3, INT32_MIN}) {
        SCOPED_TRACE(size);
        // A stream that would decode "abc" follows; it must not be looked at.
        std::vector<uint8_t> file = packed_file_of({0, 0, 0, 0, 0xF6, 0xFB, 0xBD, 0xE0});
        for (int k = 0; k < 4; ++k) file[13 + k] = static_cast<uint8_t>(static_cast<uint32_t>(size) >> (8 * k));
        Decoded d = decode(file);
        EXPECT_EQ(d.written, 0);
        EXPECT_EQ(lzh_text_size, size);
    }
}

TEST(LzhDecode, LastMatchIsOutputWhole) {
    // Twenty 'a' with the size patched down to 5: the 19-byte match runs on.
    std::vector<uint8_t> file = packed_file_of(known_streams()[2].size_and_stream);
    file[13] = 5;
    Decoded d = decode(file, 16384, 64);
    EXPECT_EQ(d.written, 20);
    EXPECT_EQ(d.bytes, bytes_of("aaaaa"));
}

// Only ring places 0 to 4035 are filled with spaces; the 60 places from the
// write position on keep what the last decode left there. The stream is one
// match of three bytes (code 10001100 in the fresh tree) at distance code
// 4036, which reads place 4095 and then 0 and 1.
TEST(LzhDecode, RingPlacesAheadOfTheStartKeepTheLastDecodesBytes) {
    const std::vector<uint8_t> far_match = packed_file_of({3, 0, 0, 0, 0x8C, 0xFF, 0x10});
    for (char left : {'A', 'z'}) {
        SCOPED_TRACE(left);
        // Its sixty bytes fill places 4036 to 4095.
        ASSERT_EQ(decode_roomy(lzhuf_pack(std::vector<uint8_t>(60, static_cast<uint8_t>(left)))).written, 60);
        EXPECT_EQ(decode(far_match).bytes, bytes_of(std::string(1, left) + "  "));
    }
}

TEST(LzhTree, FirstRebuildComesWithTheUpdateAfterTheRootReachesTheLimit) {
    lzh_tree_init();
    EXPECT_EQ(lzh_freq[lzh_root], 314);
    for (int k = 0; k < 0x8000 - 314; ++k) lzh_tree_update(0);
    ASSERT_EQ(lzh_freq[lzh_root], 0x8000);
    lzh_tree_update(0);
    // Symbol 0 had 1 + 32454 and is halved rounding up; the 313 others stay at 1.
    EXPECT_EQ(lzh_freq[lzh_root], (32455 + 1) / 2 + 313 + 1);
}

// Counts rise along the places, each node counts its two children, and every
// parent link points back at the place whose child link names it.
void expect_tree_consistent() {
    for (int k = 0; k + 1 < lzh_nodes; ++k) ASSERT_LE(lzh_freq[k], lzh_freq[k + 1]) << "place " << k;
    for (int k = 0; k < lzh_nodes; ++k) {
        int c = lzh_child[k];
        ASSERT_EQ(lzh_parent[c], k);
        if (c < lzh_nodes) {
            ASSERT_EQ(lzh_parent[c + 1], k);
            ASSERT_EQ(lzh_freq[k], lzh_freq[c] + lzh_freq[c + 1]) << "place " << k;
        }
    }
}

TEST(LzhTree, StaysConsistentThroughUpdatesAndRebuilds) {
    lzh_tree_init();
    expect_tree_consistent();
    std::mt19937 rng(3);
    std::geometric_distribution<int> skewed(0.05);
    int rebuilds = 0;
    for (int k = 0; k < 150000; ++k) {
        uint16_t before = lzh_freq[lzh_root];
        lzh_tree_update(std::min(skewed(rng), 313));
        if (lzh_freq[lzh_root] != before + 1) {
            ++rebuilds;
            expect_tree_consistent();
        }
    }
    EXPECT_GE(rebuilds, 4);
    expect_tree_consistent();
}

std::vector<uint8_t> random_bytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

// Text-like data: words from a small vocabulary, so matches of every length
// and distance appear alongside literals.
std::vector<uint8_t> wordy_bytes(size_t n, uint32_t seed) {
    static const char* words[] = {"leaf ", "water ", "grass ", "fall ", "stair ", "meadow ", "a ", "sphere\n",
                                  "kill ", "the ", "cup ", "atom ", "season ", "greet ", "baken "};
    std::mt19937 rng(seed);
    std::vector<uint8_t> v;
    while (v.size() < n) {
        const char* w = words[rng() % std::size(words)];
        v.insert(v.end(), w, w + std::char_traits<char>::length(w));
        if (rng() % 7 == 0) v.push_back(static_cast<uint8_t>(rng()));
    }
    v.resize(n);
    return v;
}

std::vector<uint8_t> window_edge_bytes() {
    // A block repeated exactly one window later, then a byte run: distances
    // of 4096 and 1, the longest and shortest position codes.
    std::vector<uint8_t> v = random_bytes(4096, 11);
    std::vector<uint8_t> again = v;
    v.insert(v.end(), again.begin(), again.end());
    v.insert(v.end(), 500, 0x20);
    return v;
}

struct RoundTrip {
    const char* name;
    std::vector<uint8_t> data;
};

std::vector<RoundTrip> round_trips() {
    std::vector<RoundTrip> cases = {
        {"empty", {}},
        {"one byte", {0x41}},
        {"shorter than a match", {1, 2}},
        {"spaces like the fresh ring", std::vector<uint8_t>(300, 0x20)},
        {"window edge", window_edge_bytes()},
        {"single byte value", std::vector<uint8_t>(100000, 0)},
        {"period 3", {}},
        {"random 61", random_bytes(61, 1)},
        {"random 4097", random_bytes(4097, 2)},
        {"random 300000, many rebuilds", random_bytes(300000, 3)},
        {"wordy 200000", wordy_bytes(200000, 4)},
    };
    for (int k = 0; k < 5000; ++k) cases[6].data.push_back("xyz"[k % 3]);
    return cases;
}

TEST(LzhRoundTrip, PackerOutputDecodesToItsInput) {
    for (const RoundTrip& c : round_trips()) {
        for (size_t block_size : {size_t{16384}, size_t{1000}}) {
            SCOPED_TRACE(std::string(c.name) + ", block size " + std::to_string(block_size));
            std::vector<uint8_t> file = lzhuf_pack(c.data);
            ASSERT_GE(file.size(), 17u);
            Decoded d = decode_roomy(file, block_size);
            EXPECT_EQ(d.written, static_cast<int32_t>(c.data.size()));
            EXPECT_TRUE(d.bytes == c.data) << "first difference at "
                                            << (std::mismatch(d.bytes.begin(), d.bytes.end(), c.data.begin(),
                                                              c.data.end()).first - d.bytes.begin());
            EXPECT_EQ(d.past_end, c.data.empty() ? 0 : 1);
        }
    }
}

TEST(LzhRoundTrip, PackerFindsMatches) {
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        size_t most;  // largest acceptable packed file
    };
    const Case cases[] = {
        {"one byte value", std::vector<uint8_t>(60000, 0x55), 17 + 1000 / 8 * 15},
        {"window repeat", window_edge_bytes(), 17 + 4096 * 9 / 8 + 200},
        {"spaces, one match into the fresh ring", std::vector<uint8_t>(60, 0x20), 17 + 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LE(lzhuf_pack(c.data).size(), c.most);
    }
}

TEST(LzhRoundTrip, KnownStreamsArePackedTheSameWay) {
    // The packer's own choices for these inputs are the ones the known streams
    // show: literals, then the longest match at the nearest distance.
    for (const KnownStream& k : known_streams()) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(lzhuf_pack(bytes_of(k.expected)), packed_file_of(k.size_and_stream));
    }
}

}  // namespace
