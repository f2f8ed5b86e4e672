// LZHUF packer: greedy LZSS over a 4096-byte window found with hash chains,
// then the same adaptive Huffman tree as the decoder, updated in step with it.
#include "lzhuf/lzhuf_encode.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>

namespace {

constexpr int ring_size = 4096;
constexpr int longest_match = 60;
constexpr int threshold = 2;
constexpr int symbols = 314;
constexpr int nodes = 2 * symbols - 1;
constexpr int root = nodes - 1;
constexpr uint16_t frequency_limit = 0x8000;

class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}

    void put(int bit) {
        acc_ = static_cast<uint8_t>((acc_ << 1) | bit);
        if (++count_ == 8) {
            out_.push_back(acc_);
            acc_ = 0;
            count_ = 0;
        }
    }
    // The lowest `count` bits of value, highest first.
    void put_bits(unsigned value, int count) {
        for (int k = count - 1; k >= 0; --k) put((value >> k) & 1);
    }
    void flush() {
        while (count_ != 0) put(0);
    }

private:
    std::vector<uint8_t>& out_;
    uint8_t acc_ = 0;
    int count_ = 0;
};

// The decoder's tree, kept in the same places so that both sides agree on
// every code. A node's place parity is the bit that leads to it, because
// child links always name the even place of a pair.
class AdaptiveTree {
public:
    AdaptiveTree() {
        for (int s = 0; s < symbols; ++s) {
            freq_[s] = 1;
            child_[s] = static_cast<uint16_t>(s + nodes);
            parent_[s + nodes] = static_cast<uint16_t>(s);
        }
        for (int i = 0, j = symbols; j < nodes; i += 2, ++j) {
            freq_[j] = static_cast<uint16_t>(freq_[i] + freq_[i + 1]);
            child_[j] = static_cast<uint16_t>(i);
            parent_[i] = parent_[i + 1] = static_cast<uint16_t>(j);
        }
        freq_[nodes] = 0xFFFF;
        parent_[root] = 0;
    }

    void encode(int symbol, BitWriter& out) {
        std::array<uint8_t, nodes> path;
        int depth = 0;
        int k = parent_[symbol + nodes];
        do {
            path[depth++] = static_cast<uint8_t>(k & 1);
            k = parent_[k];
        } while (k != root);
        while (depth > 0) out.put(path[--depth]);
        update(symbol);
    }

private:
    void link_children(int k) {
        int c = child_[k];
        parent_[c] = static_cast<uint16_t>(k);
        if (c < nodes) parent_[c + 1] = static_cast<uint16_t>(k);
    }

    void rebuild() {
        int next = 0;
        for (int k = 0; k < nodes; ++k) {
            if (child_[k] >= nodes) {
                freq_[next] = static_cast<uint16_t>((freq_[k] + 1) / 2);
                child_[next] = child_[k];
                ++next;
            }
        }
        for (int i = 0, j = symbols; j < nodes; i += 2, ++j) {
            uint16_t f = static_cast<uint16_t>(freq_[i] + freq_[i + 1]);
            int k = j;
            while (f < freq_[k - 1]) --k;
            std::copy_backward(freq_.begin() + k, freq_.begin() + j, freq_.begin() + j + 1);
            std::copy_backward(child_.begin() + k, child_.begin() + j, child_.begin() + j + 1);
            freq_[k] = f;
            child_[k] = static_cast<uint16_t>(i);
        }
        for (int k = 0; k < nodes; ++k) link_children(k);
    }

    void update(int symbol) {
        if (freq_[root] == frequency_limit) rebuild();
        int c = parent_[symbol + nodes];
        do {
            uint16_t f = static_cast<uint16_t>(freq_[c] + 1);
            freq_[c] = f;
            if (freq_[c + 1] < f) {
                int l = c + 1;
                while (freq_[l + 1] < f) ++l;
                std::swap(freq_[c], freq_[l]);
                std::swap(child_[c], child_[l]);
                link_children(c);
                link_children(l);
                c = l;
            }
            c = parent_[c];
        } while (c != 0);
    }

    std::array<uint16_t, nodes + 1> freq_;
    std::array<uint16_t, nodes + symbols> parent_;
    std::array<uint16_t, nodes> child_;
};

// The fixed code of the upper six position bits: the decoder looks at the
// first eight bits, whose leading `length` bits are `prefix`'s.
struct HighCode {
    uint8_t prefix;
    uint8_t length;
};

std::array<HighCode, 64> make_high_codes() {
    struct Run {
        int count;
        int length;
        int per_high;
    };
    const Run runs[] = {{32, 3, 32}, {48, 4, 16}, {64, 5, 8}, {48, 6, 4}, {48, 7, 2}, {16, 8, 1}};
    std::array<HighCode, 64> codes{};
    int index = 0;
    int high = 0;
    for (const Run& run : runs) {
        for (int k = 0; k < run.count; k += run.per_high, index += run.per_high)
            codes[high++] = {static_cast<uint8_t>(index), static_cast<uint8_t>(run.length)};
    }
    return codes;
}

void encode_position(int code, BitWriter& out) {
    static const std::array<HighCode, 64> high_codes = make_high_codes();
    const HighCode& high = high_codes[code >> 6];
    out.put_bits(high.prefix >> (8 - high.length), high.length);
    out.put_bits(code & 0x3F, 6);
}

// Hash chains over every position whose three bytes are known.
class MatchFinder {
public:
    explicit MatchFinder(const std::vector<uint8_t>& data)
        : data_(data), prev_(data.size(), -1) {
        head_.fill(-1);
    }

    // Longest match at pos within the window, as (length, distance back).
    std::pair<int, int> find(int pos) const {
        int n = static_cast<int>(data_.size());
        int limit = std::min(longest_match, n - pos);
        int best_length = 0;
        int best_distance = 0;
        if (limit <= threshold) return {0, 0};
        int chain = 0;
        for (int cand = head_[hash(pos)]; cand >= 0 && pos - cand <= ring_size && chain < max_chain;
             cand = prev_[cand], ++chain) {
            int length = 0;
            while (length < limit && data_[cand + length] == data_[pos + length]) ++length;
            if (length > best_length) {
                best_length = length;
                best_distance = pos - cand;
                if (length == limit) break;
            }
        }
        return {best_length, best_distance};
    }

    void insert(int pos) {
        if (pos + threshold >= static_cast<int>(data_.size())) return;
        unsigned h = hash(pos);
        prev_[pos] = head_[h];
        head_[h] = pos;
    }

private:
    static constexpr int hash_bits = 15;
    static constexpr int max_chain = 256;

    unsigned hash(int pos) const {
        uint32_t key = data_[pos] | (data_[pos + 1] << 8) | (data_[pos + 2] << 16);
        return (key * 2654435761u) >> (32 - hash_bits);
    }

    const std::vector<uint8_t>& data_;
    std::vector<int32_t> prev_;
    std::array<int32_t, 1 << hash_bits> head_;
};

}  // namespace

std::vector<uint8_t> lzhuf_pack(const std::vector<uint8_t>& data) {
    if (data.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw std::length_error("lzhuf_pack: input too large");
    std::vector<uint8_t> out(13, 0);
    uint32_t size = static_cast<uint32_t>(data.size());
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(size >> (8 * k)));
    if (data.empty()) return out;

    // Matches may reach back into the decoder's fresh ring, whose 4036 places
    // before the first written one hold spaces; the places before those were
    // never reset, so nothing refers to them.
    int start = ring_size - longest_match;
    std::vector<uint8_t> text(start + data.size(), 0x20);
    std::copy(data.begin(), data.end(), text.begin() + start);

    BitWriter bits(out);
    AdaptiveTree tree;
    MatchFinder finder(text);
    for (int pos = 0; pos < start; ++pos) finder.insert(pos);
    int n = static_cast<int>(text.size());
    for (int pos = start; pos < n;) {
        auto [length, distance] = finder.find(pos);
        if (length > threshold) {
            tree.encode(256 + length - threshold - 1, bits);
            encode_position(distance - 1, bits);
        } else {
            length = 1;
            tree.encode(text[pos], bits);
        }
        for (int k = 0; k < length; ++k) finder.insert(pos + k);
        pos += length;
    }
    bits.flush();
    return out;
}
