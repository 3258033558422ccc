/*
 * Keeps the ordered list of a movie's image files and edits it by positions counted from 0. The
 * editing methods take a selection in any order and sort their own copy, so the caller's stays as
 * it was. add and move give back the positions that become the new selection, and contains keeps a
 * file from entering the list twice.
 */
#include "tools/clipforge/work/ClipList.h"

#include "base/GObjectPlace.h"
#include "image/PixelMapLocation.h"
#include "image/PixelMapSequence.h"
#include "image/PixelMapTools.h"

#include <algorithm>
#include <cstdio>

bool ClipList::contains(const GFile& file) const
{
    return std::any_of(m_items.begin(), m_items.end(),
                       [&](const GFile& item) { return item.compare(file) == 0; });
}

std::vector<int> ClipList::add(const std::vector<GFile>& files)
{
    std::vector<GFile> set = files;
    if (set.size() == 1)
    {
        PixelMapLocation location;
        // Only a single file is looked up as part of a sequence. If none is found, or it is not a
        // DiskPMSequence, the set still holds that one file and it is added alone.
        if (PixelMapTools::GetSequence(set.front().c_str(), location, false))
            if (auto* disk = dynamic_cast<DiskPMSequence*>(location.get_sequence()))
            {
                TGVector<GObjectPlace> places;
                disk->get_sequence(places);
                set.clear();
                for (long i = 0; i < places.getCount(); ++i)
                    set.push_back(places[i].get_filename());
            }
    }
    std::vector<int> added;
    // contains looks at the growing list, so a file named twice in the same call is also added
    // once.
    for (const GFile& file : set)
        if (!contains(file))
        {
            added.push_back(count());
            m_items.push_back(file);
        }
    return added;
}

void ClipList::remove(std::vector<int> selected)
{
    // Erasing from the highest position down leaves the lower ones valid: for 1 and 3, item 3 goes
    // first and item 1 has not shifted.
    std::sort(selected.begin(), selected.end());
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        if (*it >= 0 && *it < count())
            m_items.erase(m_items.begin() + *it);
}

std::vector<int> ClipList::move(std::vector<int> selected, int places)
{
    std::sort(selected.begin(), selected.end());
    // After sorting, the two ends decide for the whole selection: it moves as a block or not at
    // all.
    if (selected.empty() || places == 0 || selected.front() + places < 0 ||
        selected.back() + places >= count())
        return selected;
    // Up in ascending order, down in descending: no item overtakes another.
    const auto step = [&](int& position)
    {
        GFile item = m_items[size_t(position)];
        // The position is that of the finished list, since the item is taken out before it is put
        // back. For A B C D with 1 and 2 moved by -1, B goes to 0, then C to 1, giving B C A D.
        m_items.erase(m_items.begin() + position);
        position += places;
        m_items.insert(m_items.begin() + position, item);
    };
    if (places < 0)
        std::for_each(selected.begin(), selected.end(), step);
    else
        std::for_each(selected.rbegin(), selected.rend(), step);
    return selected;
}

std::vector<int> ClipList::move_to(const std::vector<int>& selected, int target)
{
    if (selected.empty())
        return selected;
    // The lowest selected position sets the distance, and the others keep their spacing: 2 and 4
    // with target 5 become 5 and 7.
    return move(selected, target - *std::min_element(selected.begin(), selected.end()));
}

void ClipList::reverse(std::vector<int> selected)
{
    std::sort(selected.begin(), selected.end());
    const size_t n = selected.size();
    // With an odd number the middle one stays: for 1, 3 and 6 only items 1 and 6 change places.
    // The positions index the list directly, so they must lie inside it.
    for (size_t i = 0; i < n / 2; ++i)
        std::swap(m_items[size_t(selected[i])], m_items[size_t(selected[n - 1 - i])]);
}

std::string ClipList::caption(int anchor) const
{
    if (anchor < 0)
        return std::string();
    const std::string name =
        anchor < count() ? std::string(m_items[size_t(anchor)].get_name().c_str()) : std::string();
    char text[1024];
    // The anchor is printed as it is, counted from 0: the first of five items reads "Frame 0/5". A
    // text longer than the buffer is cut.
    std::snprintf(text, sizeof text, "Frame %i/%i : %s", anchor, count(), name.c_str());
    return text;
}
