// SHA-256 of FIPS 180-4.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class Sha256
{
public:
    using Digest = std::array<uint8_t, 32>;

    Sha256();
    /// Adds bytes; may be called any number of times.
    void update(const void* data, size_t length);
    /// The digest of everything added; the object starts over afterwards.
    Digest finish();

    /// The digest of the bytes as 64 lower-case hexadecimal digits, as
    /// `sha256sum` prints it.
    static std::string Hex(const void* data, size_t length);
    static std::string Hex(const Digest& digest);

private:
    void compress(const uint8_t* block);
    void reset();

    uint32_t m_state[8];
    uint8_t m_block[64];
    size_t m_filled = 0;
    uint64_t m_length = 0;
};
