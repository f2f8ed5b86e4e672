// LZHUF decoder: the published scheme, tree updates and rebuild included, so
// that streams of the published packer decode bit for bit.
#include "packed/lzhpacker.h"

uint8_t* lzh_input_buffer = nullptr;
int32_t lzh_input_pos = 0;
int32_t lzh_input_size = 0;
lzh_handler lzh_input_handler = nullptr;

uint8_t* lzh_output_buffer = nullptr;
int32_t lzh_output_pos = 0;
int32_t lzh_output_limit = 0;
lzh_handler lzh_output_handler = nullptr;

uint16_t lzh_bit_buffer = 0;
uint8_t lzh_bit_count = 0;
int32_t lzh_text_size = 0;

std::array<uint16_t, lzh_nodes + 1> lzh_freq;
std::array<uint16_t, lzh_nodes + lzh_symbols> lzh_parent;
std::array<uint16_t, lzh_nodes> lzh_child;

namespace {

constexpr int lzh_ring_size = 4096;
constexpr int lzh_longest_match = 60;
constexpr int lzh_threshold = 2;
constexpr uint16_t lzh_frequency_limit = 0x8000;

std::array<uint8_t, lzh_ring_size> lzh_ring;

// The position tables, indexed by the first eight bits of a position code.
// Each run gives how many index values share one code length, and how many
// consecutive index values share one value of the upper six position bits.
struct DistanceRun {
    int count;
    uint8_t length;
    int per_high;
};
constexpr DistanceRun lzh_distance_runs[] = {
    {32, 3, 32}, {48, 4, 16}, {64, 5, 8}, {48, 6, 4}, {48, 7, 2}, {16, 8, 1},
};

struct DistanceTables {
    std::array<uint8_t, 256> length{};
    std::array<uint8_t, 256> high{};
};

constexpr DistanceTables make_distance_tables() {
    DistanceTables t;
    int index = 0;
    int high = 0;
    for (const DistanceRun& run : lzh_distance_runs) {
        for (int k = 0; k < run.count; ++k, ++index) {
            t.length[index] = run.length;
            t.high[index] = static_cast<uint8_t>(high + k / run.per_high);
        }
        high += run.count / run.per_high;
    }
    return t;
}

constexpr DistanceTables lzh_distance_tables = make_distance_tables();
constexpr const std::array<uint8_t, 256>& lzh_distance_length = lzh_distance_tables.length;
constexpr const std::array<uint8_t, 256>& lzh_distance_high = lzh_distance_tables.high;
static_assert(lzh_distance_high[255] == 63 && lzh_distance_length[255] == 8);
static_assert(lzh_distance_high[0x20] == 1 && lzh_distance_high[0x50] == 4 && lzh_distance_high[0xF0] == 48);

// Refills the block as soon as its last byte is taken, not when the next
// byte is wanted; the reader's end-of-file handling relies on that.
uint8_t lzh_input_byte() {
    uint8_t b = lzh_input_buffer[lzh_input_pos];
    lzh_input_pos += 1;
    if (lzh_input_pos == lzh_input_size) lzh_input_handler();
    return b;
}

void lzh_output_byte(uint8_t b) {
    lzh_output_buffer[lzh_output_pos] = b;
    lzh_output_pos += 1;
    if (lzh_output_pos == lzh_output_limit) lzh_output_handler();
}

void lzh_fill_bits() {
    while (lzh_bit_count <= 8) {
        unsigned c = lzh_input_byte();
        lzh_bit_buffer = static_cast<uint16_t>(lzh_bit_buffer | (c << (8 - lzh_bit_count)));
        lzh_bit_count = static_cast<uint8_t>(lzh_bit_count + 8);
    }
}

int lzh_read_bit() {
    lzh_fill_bits();
    int bit = lzh_bit_buffer >> 15;
    lzh_bit_buffer = static_cast<uint16_t>(lzh_bit_buffer << 1);
    lzh_bit_count = static_cast<uint8_t>(lzh_bit_count - 1);
    return bit;
}

int lzh_read_8_bits() {
    lzh_fill_bits();
    int bits = lzh_bit_buffer >> 8;
    lzh_bit_buffer = static_cast<uint16_t>(lzh_bit_buffer << 8);
    lzh_bit_count = static_cast<uint8_t>(lzh_bit_count - 8);
    return bits;
}

// Sets the parents of the children of node k, a leaf or a pair of nodes.
void lzh_link_children(int k, uint16_t parent) {
    int c = lzh_child[k];
    lzh_parent[c] = parent;
    if (c < lzh_nodes) lzh_parent[c + 1] = parent;
}

void lzh_tree_rebuild() {
    // Gather the leaves at the bottom, halving their counts.
    int next = 0;
    for (int k = 0; k < lzh_nodes; ++k) {
        if (lzh_child[k] >= lzh_nodes) {
            lzh_freq[next] = static_cast<uint16_t>((lzh_freq[k] + 1) / 2);
            lzh_child[next] = lzh_child[k];
            ++next;
        }
    }
    // Pair them up again; a new node goes after every node of equal count.
    for (int i = 0, j = lzh_symbols; j < lzh_nodes; i += 2, ++j) {
        uint16_t f = static_cast<uint16_t>(lzh_freq[i] + lzh_freq[i + 1]);
        int k = j - 1;
        while (f < lzh_freq[k]) --k;
        ++k;
        for (int m = j; m > k; --m) {
            lzh_freq[m] = lzh_freq[m - 1];
            lzh_child[m] = lzh_child[m - 1];
        }
        lzh_freq[k] = f;
        lzh_child[k] = static_cast<uint16_t>(i);
    }
    for (int k = 0; k < lzh_nodes; ++k) lzh_link_children(k, static_cast<uint16_t>(k));
}

int lzh_decode_symbol() {
    int c = lzh_child[lzh_root];
    while (c < lzh_nodes) c = lzh_child[c + lzh_read_bit()];
    int symbol = c - lzh_nodes;
    lzh_tree_update(symbol);
    return symbol;
}

int lzh_decode_distance() {
    int i = lzh_read_8_bits();
    int high = lzh_distance_high[i] << 6;
    int n = lzh_distance_length[i] - 2;
    while (n-- > 0) i = ((i << 1) & 0xFFFF) | lzh_read_bit();
    return high | (i & 0x3F);
}

int32_t lzh_read_size() {
    for (int k = 0; k < 13; ++k) lzh_input_byte();
    uint32_t size = 0;
    for (int k = 0; k < 4; ++k) size |= static_cast<uint32_t>(lzh_input_byte()) << (8 * k);
    return static_cast<int32_t>(size);
}

}  // namespace

void lzh_tree_init() {
    for (int s = 0; s < lzh_symbols; ++s) {
        lzh_freq[s] = 1;
        lzh_child[s] = static_cast<uint16_t>(s + lzh_nodes);
        lzh_parent[s + lzh_nodes] = static_cast<uint16_t>(s);
    }
    for (int i = 0, j = lzh_symbols; j < lzh_nodes; i += 2, ++j) {
        lzh_freq[j] = static_cast<uint16_t>(lzh_freq[i] + lzh_freq[i + 1]);
        lzh_child[j] = static_cast<uint16_t>(i);
        lzh_parent[i] = lzh_parent[i + 1] = static_cast<uint16_t>(j);
    }
    lzh_freq[lzh_nodes] = 0xFFFF;
    lzh_parent[lzh_root] = 0;
}

void lzh_tree_update(int symbol) {
    if (lzh_freq[lzh_root] == lzh_frequency_limit) lzh_tree_rebuild();
    int c = lzh_parent[symbol + lzh_nodes];
    do {
        uint16_t k = static_cast<uint16_t>(lzh_freq[c] + 1);
        lzh_freq[c] = k;
        if (lzh_freq[c + 1] < k) {
            // Swap c with the last node above it whose count is now lower,
            // which keeps the counts in order along the node places.
            int l = c + 1;
            while (lzh_freq[l + 1] < k) ++l;
            lzh_freq[c] = lzh_freq[l];
            lzh_freq[l] = k;
            uint16_t i = lzh_child[c];
            uint16_t j = lzh_child[l];
            lzh_child[l] = i;
            lzh_link_children(l, static_cast<uint16_t>(l));
            lzh_child[c] = j;
            lzh_link_children(c, static_cast<uint16_t>(c));
            c = l;
        }
        c = lzh_parent[c];
    } while (c != 0);
}

void lzh_decode() {
    lzh_text_size = lzh_read_size();
    if (lzh_text_size == 0) return;

    lzh_tree_init();
    for (int k = 0; k < lzh_ring_size - lzh_longest_match; ++k) lzh_ring[k] = 0x20;
    int r = lzh_ring_size - lzh_longest_match;
    int32_t count = 0;
    while (count < lzh_text_size) {
        int c = lzh_decode_symbol();
        if (c < 256) {
            lzh_output_byte(static_cast<uint8_t>(c));
            lzh_ring[r] = static_cast<uint8_t>(c);
            r = (r + 1) % lzh_ring_size;
            count += 1;
            continue;
        }
        // Byte by byte, so a match may repeat what it has just written; it is
        // never cut at the size.
        int i = (r - lzh_decode_distance() - 1 + lzh_ring_size) % lzh_ring_size;
        int length = c - 256 + lzh_threshold + 1;
        for (int k = 0; k < length; ++k) {
            uint8_t b = lzh_ring[(i + k) % lzh_ring_size];
            lzh_output_byte(b);
            lzh_ring[r] = b;
            r = (r + 1) % lzh_ring_size;
            count += 1;
        }
    }
}
