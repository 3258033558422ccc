/*
 * Checks which flags a view port starts with, how its saved state is laid out in bytes and how
 * that state is read back. SaveState turns a port's state into a byte string, which the tests
 * compare with literal bytes or feed into another port through an input stream. Two ways of
 * reading are covered: load_state on a port, and the static ReadState, whose value apply_state
 * later hands to a port. Some tests switch the class-wide defaults of ViewPortSettings for a
 * moment and set them back, because later ports start from them.
 */
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

#include "base/GException.h"
#include "base/pstream.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{
std::string SaveState(WorldViewPort& view)
{
    // The length is passed along because the state holds zero bytes, at which a plain C string
    // would end.
    ompstream os;
    view.save_state(os);
    return std::string(os.buffer(), size_t(os.length()));
}

TEST(ViewPortState, NewViewPortsFollowTheClassDefaults)
{
    WorldViewPort top;
    EXPECT_EQ(top.get_type(), WorldViewPort::WVP_Top);
    EXPECT_EQ(top.get_flag(),
              uint32_t(WorldViewPort::AlphaChannel | WorldViewPort::DrawAxes |
                       WorldViewPort::PassEventsToObjects | WorldViewPort::DrawGridFlag |
                       WorldViewPort::DrawBackgroundMapFlag));
    // The default is read when a port is constructed, so it is off just around the second
    // constructor.
    ViewPortSettings::DrawGrid(false);
    WorldViewPort perspective(true);
    ViewPortSettings::DrawGrid(true);
    EXPECT_EQ(perspective.get_type(), WorldViewPort::WVP_Perspective);
    EXPECT_FALSE(perspective.draw_grid());
}

TEST(ViewPortState, StateBytesRoundTripAndOldStateResets)
{
    struct Case
    {
        bool disabled, axes, grid, map;
    };
    const Case cases[] = {{true, false, true, false},
                          {false, true, false, true},
                          {true, true, true, true},
                          {false, false, false, false}};
    for (const Case& c : cases)
    {
        WorldViewPort a;
        a.disable_viewport(c.disabled);
        a.draw_axes(c.axes);
        a.draw_grid(c.grid);
        a.draw_background_map(c.map);
        const std::string bytes = SaveState(a);
        // A version byte of 1 comes first, then one byte each for disabled, axes, grid and map.
        // The first case gives 1, 1, 0, 1, 0.
        ASSERT_EQ(bytes,
                  std::string({1, char(c.disabled), char(c.axes), char(c.grid), char(c.map)}));
        WorldViewPort b;
        // Cleared first, so that the true seen below can only come from load_state.
        b.need_update_caption(false);
        impstream is(bytes.data(), long(bytes.size()));
        b.load_state(is);
        EXPECT_EQ(b.get_flag(), a.get_flag());
        EXPECT_TRUE(b.need_update_caption());
    }

    // Version 0: no state follows and the state is reset.
    WorldViewPort v;
    v.disable_viewport(true);
    v.draw_axes(false);
    v.draw_grid(false);
    // With the map's default off, the reset shows that it follows the class default and does not
    // simply turn everything on.
    ViewPortSettings::DrawBackgroundMap(false);
    const char old[] = {0, 7};
    impstream is(old, 2);
    v.load_state(is);
    ViewPortSettings::DrawBackgroundMap(true);
    EXPECT_FALSE(v.viewport_disabled());
    EXPECT_TRUE(v.draw_axes());
    EXPECT_TRUE(v.draw_grid());
    EXPECT_FALSE(v.draw_background_map());
    EXPECT_EQ(is.readByte(), 7); // nothing more was read
}

TEST(ViewPortState, StateCutShortFailsAndChangesNothing)
{
    WorldViewPort v;
    const uint32_t before = v.get_flag();
    // Version 1 with two of its four flags. Although disabled is already read as 1, none of it may
    // reach the port.
    const char cut[] = {1, 1, 0};
    impstream is(cut, 3);
    EXPECT_THROW(v.load_state(is), InvalidPStream_Exception);
    EXPECT_EQ(v.get_flag(), before);
}

// A reader without a view port reads a stored state as a value: exactly its
// bytes, whatever the version, and a cut one is refused.
TEST(ViewPortState, AStoredStateIsReadWithoutAViewPort)
{
    using State = WorldViewPort::StoredState;
    const struct
    {
        std::string bytes;
        std::optional<State> read; // empty: none stored
        bool refused;
    } cases[] = {
        {std::string({1, 1, 0, 1, 0}), State{true, false, true, false}, false},
        {std::string({1, 0, 1, 0, 1}), State{false, true, false, true}, false},
        {std::string({0}), std::nullopt, false},
        {std::string({1, 1, 0}), std::nullopt, true},
    };
    for (const auto& c : cases)
    {
        const std::string stored = c.bytes + "tail";
        // A cut state is passed without the tail, whose bytes would otherwise be read as the
        // missing flags.
        impstream is(stored.data(), long(c.refused ? c.bytes.size() : stored.size()));
        if (c.refused)
        {
            EXPECT_THROW(WorldViewPort::ReadState(is), InvalidPStream_Exception);
            continue;
        }
        const std::optional<State> read = WorldViewPort::ReadState(is);
        ASSERT_EQ(read.has_value(), c.read.has_value());
        if (read)
        {
            EXPECT_EQ(read->disabled, c.read->disabled);
            EXPECT_EQ(read->axes, c.read->axes);
            EXPECT_EQ(read->grid, c.read->grid);
            EXPECT_EQ(read->background_map, c.read->background_map);
            // What a view port would have saved after taking it.
            WorldViewPort port;
            port.apply_state(read);
            EXPECT_EQ(SaveState(port), c.bytes);
        }
        char tail[4] = {};
        is.readBytes(tail, 4);
        EXPECT_EQ(std::string(tail, 4), "tail"); // nothing more was read
    }
}

TEST(ViewPortState, LockedViewPort)
{
    WorldViewPort v;
    EXPECT_FALSE(v.viewport_locked(true));
    v.disable_viewport(true);
    // Being disabled counts as locked only when the argument asks for it; a real lock counts
    // either way.
    EXPECT_FALSE(v.viewport_locked(false));
    EXPECT_TRUE(v.viewport_locked(true));
    v.lock_viewport(true);
    EXPECT_TRUE(v.viewport_locked(false));
}
} // namespace
