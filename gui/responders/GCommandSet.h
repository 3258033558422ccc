// The states of the application's commands, two bits per command id.
#pragma once

#include "base/BitSet.h"

enum GCommandState
{
    gcsDisabled = 0,
    gcsChecked = 1,
    gcsSelected = 2, // a chosen radio-style command
    gcsEnabled = 3,
};

/// Bit 2·id + 1 is the high bit and bit 2·id the low bit of a command's
/// state. Ids beyond the set read as enabled; the set only grows.
class GCommandSet
{
public:
    GCommandSet() = default;
    GCommandSet(const GCommandSet&) = default;
    GCommandSet& operator=(const GCommandSet&) = default;

    GCommandState operator[](unsigned long id) const;
    /// Grows the set as needed: the ids added on the way read as enabled.
    void set(unsigned long id, GCommandState state);

    bool operator==(const GCommandSet& other) const { return m_bits == other.m_bits; }
    bool operator!=(const GCommandSet& other) const { return !(*this == other); }

private:
    BitSet m_bits;
};
