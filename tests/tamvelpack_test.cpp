// Packed-file reader tests: whole files unpacked into packed_buffer, what
// stays in it between unpacks, block ends, and the refusal of broken files.
#include "packed/tamvelpack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "lzhuf/lzhuf_encode.h"
#include "packed/lzhpacker.h"
#include "support/test_support.h"

namespace {

using ::testing::ExitedWithCode;

std::vector<uint8_t> bytes_of(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::vector<uint8_t> random_bytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

std::vector<uint8_t> with_size(std::vector<uint8_t> file, int32_t size) {
    for (int k = 0; k < 4; ++k) file[13 + k] = static_cast<uint8_t>(static_cast<uint32_t>(size) >> (8 * k));
    return file;
}

// The known streams, as whole files with zero leading bytes.
const std::vector<uint8_t> abc_file = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x03, 0, 0, 0, 0xF6, 0xFB, 0xBD, 0xE0};
const std::vector<uint8_t> abc4_file = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                        0x0C, 0, 0, 0, 0xF6, 0xFB, 0xBD, 0xF2, 0x40, 0x20};
const std::vector<uint8_t> a20_file = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x14, 0, 0, 0, 0xF6, 0xCE, 0x00, 0x00};

bool buffer_starts_with(const std::vector<uint8_t>& bytes) {
    return std::equal(bytes.begin(), bytes.end(), packed_buffer.begin());
}

class PackedLoad : public ::testing::Test {
protected:
    // Writes the file under a Windows-style name and unpacks it.
    void load(const std::vector<uint8_t>& file) {
        write_bytes(dir_.file("data/x.jpg.packed"), file);
        ScopedChdir here(dir_.path());
        packed_load("Data\\x.jpg.packed");
    }
    ScopedTempDir dir_;
};

TEST_F(PackedLoad, KnownFilesUnpackWhateverTheirLeadingBytes) {
    struct Case {
        const std::vector<uint8_t>& file;
        std::string expected;
    };
    const Case cases[] = {{abc_file, "abc"}, {abc4_file, "abcabcabcabc"}, {a20_file, std::string(20, 'a')}};
    for (const Case& c : cases) {
        for (uint8_t lead : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0x5A}}) {
            SCOPED_TRACE(c.expected + ", leading bytes " + std::to_string(lead));
            std::vector<uint8_t> file = c.file;
            std::fill(file.begin(), file.begin() + 13, lead);
            load(file);
            EXPECT_TRUE(buffer_starts_with(bytes_of(c.expected)));
        }
    }
}

TEST_F(PackedLoad, SizeOfZeroOrLessLeavesTheBufferAlone) {
    std::vector<uint8_t> earlier = random_bytes(5000, 21);
    for (int32_t size : {0, -3, INT32_MIN}) {
        SCOPED_TRACE(size);
        load(lzhuf_pack(earlier));
        load(with_size(abc_file, size));
        EXPECT_TRUE(buffer_starts_with(earlier));
    }
}

TEST_F(PackedLoad, SmallUnpackKeepsTheTailOfALargeOne) {
    std::vector<uint8_t> large = random_bytes(200000, 22);
    load(lzhuf_pack(large));
    ASSERT_TRUE(buffer_starts_with(large));
    load(abc_file);
    std::vector<uint8_t> expected = large;
    std::copy_n("abc", 3, expected.begin());
    EXPECT_TRUE(buffer_starts_with(expected));
}

TEST_F(PackedLoad, FileEndingAtTheBlockEnd) {
    // Random data whose packed file fills one input block exactly, and one
    // whose last byte is alone in the second block: the largest size that
    // packs into the block, then its neighbours.
    auto packed_size = [](size_t n) { return lzhuf_pack(random_bytes(n, 23)).size(); };
    size_t low = 1000;
    size_t high = 16384;
    while (low + 1 < high) {
        size_t mid = (low + high) / 2;
        (packed_size(mid) <= 16384 ? low : high) = mid;
    }
    for (const size_t file_size : {16384u, 16385u}) {
        SCOPED_TRACE(file_size);
        std::vector<uint8_t> data;
        std::vector<uint8_t> file;
        for (size_t n = low - 8; n <= low + 8 && file.size() != file_size; ++n) {
            data = random_bytes(n, 23);
            file = lzhuf_pack(data);
        }
        ASSERT_EQ(file.size(), file_size);
        load(file);
        EXPECT_TRUE(buffer_starts_with(data));
    }
}

TEST_F(PackedLoad, StreamsSpanningManyBlocks) {
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
    };
    std::vector<uint8_t> few_values = random_bytes(300000, 25);
    for (uint8_t& b : few_values) b = static_cast<uint8_t>(b % 16 + 'a');
    const Case cases[] = {{"random", random_bytes(300000, 24)}, {"sixteen values", few_values}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file = lzhuf_pack(c.data);
        ASSERT_GT(file.size(), 16384u);
        load(file);
        EXPECT_TRUE(buffer_starts_with(c.data));
    }
}

TEST_F(PackedLoad, TwoBytesPastTheEndAreReadAsZeros) {
    // The last two stream bytes of the twenty-'a' file are zero; the bit
    // reader needs one byte past the end, so one of them may go missing.
    std::vector<uint8_t> file(a20_file.begin(), a20_file.end() - 1);
    load(file);
    EXPECT_TRUE(buffer_starts_with(std::vector<uint8_t>(20, 'a')));
}

TEST_F(PackedLoad, TruncatedFilesAreRefused) {
    std::vector<uint8_t> full = lzhuf_pack(random_bytes(50000, 25));
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    };
    const Case cases[] = {
        {"empty file", {}},
        {"inside the leading bytes", std::vector<uint8_t>(full.begin(), full.begin() + 10)},
        {"inside the size", std::vector<uint8_t>(full.begin(), full.begin() + 16)},
        {"no stream", std::vector<uint8_t>(full.begin(), full.begin() + 17)},
        {"half the stream", std::vector<uint8_t>(full.begin(), full.begin() + full.size() / 2)},
        {"three literals short of two bytes", std::vector<uint8_t>(abc_file.begin(), abc_file.end() - 2)},
        {"twenty 'a' short of two zero bytes", std::vector<uint8_t>(a20_file.begin(), a20_file.end() - 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(load(c.file), ExitedWithCode(1),
                    "packed data error: \"Data\\\\x\\.jpg\\.packed\": stream ends early \\(truncated or corrupt\\)");
    }
}

TEST_F(PackedLoad, CorruptStreamsStayInsideTheirBytes) {
    std::vector<uint8_t> noise = random_bytes(3000, 26);
    std::vector<uint8_t> file(17, 0);
    file.insert(file.end(), noise.begin(), noise.end());
    // Far more output asked for than the bits can give: refused.
    EXPECT_EXIT(load(with_size(file, 1000000)), ExitedWithCode(1), "stream ends early");
    // Little output asked for: garbage, but no write beyond the last match.
    std::fill(packed_buffer.begin(), packed_buffer.begin() + 2000, 0xA5);
    load(with_size(file, 1000));
    EXPECT_TRUE(std::all_of(packed_buffer.begin() + 1000 + 59, packed_buffer.begin() + 2000,
                            [](uint8_t b) { return b == 0xA5; }));
}

// A period of 251 distinct bytes: literals, then 60-byte matches from 251 on.
// The match starting at 251 + 60 * 133329 = 7,999,991 runs 51 bytes past the
// end of the buffer.
const std::vector<uint8_t>& buffer_sized_data() {
    static const std::vector<uint8_t> data = [] {
        std::vector<uint8_t> d(packed_buffer_size + 100);
        for (size_t k = 0; k < d.size(); ++k) d[k] = static_cast<uint8_t>((k % 251) * 7 % 251);
        return d;
    }();
    return data;
}

TEST_F(PackedLoad, LastMatchRunningPastTheBufferIsDropped) {
    load(with_size(lzhuf_pack(buffer_sized_data()), packed_buffer_size));
    // The decoder did run on past the buffer, into somewhere else.
    ASSERT_NE(lzh_output_buffer, packed_buffer.data());
    EXPECT_EQ(lzh_output_pos, 51);
    EXPECT_TRUE(std::equal(packed_buffer.begin(), packed_buffer.end(), buffer_sized_data().begin()));
}

TEST_F(PackedLoad, SizeAboveTheBufferIsRefused) {
    std::vector<uint8_t> file = with_size(lzhuf_pack(buffer_sized_data()), packed_buffer_size + 1);
    EXPECT_EXIT(load(file), ExitedWithCode(1),
                "packed data error: \"Data\\\\x\\.jpg\\.packed\": unpacked size 8000001 is above 8000000 bytes");
}

TEST_F(PackedLoad, MissingFileIsTheInputOutputError) {
    ScopedChdir here(dir_.path());
    EXPECT_EXIT(packed_load("Data\\missing.jpg.packed"), ExitedWithCode(1),
                "I/O error: cannot open \"Data\\\\missing\\.jpg\\.packed\"");
}

}  // namespace
