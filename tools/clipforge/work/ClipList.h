// The ordered list of images a movie is made of: adding (a numbered file
// brings its whole sequence), dropping, moving and reversing the selected
// items, and the caption of the item previewed.
#pragma once

#include "base/GFile.h"

#include <string>
#include <vector>

class ClipList
{
public:
    /// Appends the files not yet in the list; one file of a numbered
    /// sequence stands for the whole sequence in its order. The positions of
    /// the items appended (the new selection).
    std::vector<int> add(const std::vector<GFile>& files);
    /// Removes the items at the positions.
    void remove(std::vector<int> selected);
    /// Moves the selected items by `places` (negative: up) when all of them
    /// stay inside the list; their new positions, or the old ones when
    /// nothing moved.
    std::vector<int> move(std::vector<int> selected, int places);
    /// Moves them so that the first selected goes to `target`.
    std::vector<int> move_to(const std::vector<int>& selected, int target);
    /// Exchanges the first and the last selected, and so on inwards.
    void reverse(std::vector<int> selected);
    /// "Frame i/count : name" for the item at `anchor` (the name empty past
    /// the end), empty without one (-1).
    std::string caption(int anchor) const;

    const std::vector<GFile>& items() const { return m_items; }
    int count() const { return int(m_items.size()); }

private:
    bool contains(const GFile& file) const;

    std::vector<GFile> m_items;
};
