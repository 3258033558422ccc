// A scene record for the tests: it keeps the errors that reach its hook
// with their message texts, and describes itself as text so that two
// records compare field by field.
#pragma once

#include "plugins/Lwexchange/lightwave/LWSScene.h"

#include <cstdio>
#include <string>
#include <vector>

namespace lwtest
{
// Nothing is thrown or printed when an error arrives. It is added to a list in order of arrival,
// so a test can check that there was none, or exactly which ones.
class TestScene : public LightWave::LWSScene
{
public:
    struct Error
    {
        int index;
        std::string text1, text2, message;
    };

    // Either text may be null. A std::string must not be built from a null pointer, so null is
    // kept as an empty text, while message_text gets the pointers as they came. The message is
    // made at once and stored as a copy.
    void report_error(int index, const char* text1, const char* text2) override
    {
        errors.push_back({index, text1 ? text1 : "", text2 ? text2 : "",
                          message_text(index, text1, text2).str()});
    }
    // Returns a fresh list, so a test can compare it with the expected messages in one step.
    std::vector<std::string> messages() const
    {
        std::vector<std::string> out;
        for (const Error& e : errors)
            out.push_back(e.message);
        return out;
    }

    // Nothing in this class empties the list, so a second read with the same record adds to it.
    std::vector<Error> errors;
};

// Puts each channel in brackets and each of its keys in parentheses. A channel at 0 with both
// behaviours 1 and one key of 1.25 at time 1.5 gives "[0 1 1: (1.25 1.5 0 0 0 0 0 0 0)]".
inline std::string Describe(const LightWave::LWChannelGroup& group)
{
    std::string s;
    char text[128];
    for (const LightWave::LWChannel& c : group.channels)
    {
        // Seventeen significant digits tell any two different doubles apart, so equal texts mean
        // equal numbers.
        std::snprintf(text, sizeof text, "[%.17g %d %d:", c.value, c.pre_behaviour,
                      c.post_behaviour);
        s += text;
        for (const LightWave::LWKey& k : c.keys)
        {
            std::snprintf(text, sizeof text, " (%.17g %.17g %d", k.value, k.time, k.shape);
            s += text;
            // The comma joins printing and appending into one statement. Both have to run for each
            // parameter, as the buffer is used again.
            for (double p : k.params)
                std::snprintf(text, sizeof text, " %.17g", p), s += text;
            s += ")";
        }
        s += "]";
    }
    return s;
}

/// Every field of the record and its items, one item a line.
inline std::string Describe(const LightWave::LWSScene& scene)
{
    using namespace LightWave;
    std::string s;
    char text[512];
    std::snprintf(text, sizeof text, "frames %d %d %d %.17g\nambient ", scene.first_frame,
                  scene.last_frame, scene.frame_step, scene.frames_per_second);
    s += text + Describe(scene.ambient_color) + " " + Describe(scene.ambient_intensity) + "\n";
    // Items are described in the order they are stored, so a changed order counts as a difference.
    for (const auto& item : scene.items)
    {
        std::snprintf(text, sizeof text,
                      "kind %d id %x '%s' show %d %d parent %x target %x pivot %.17g %.17g %.17g "
                      "rotation %.17g %.17g %.17g motion ",
                      item->kind, item->id, item->name.c_str(), item->show[0], item->show[1],
                      item->parent, item->target, item->pivot[0], item->pivot[1], item->pivot[2],
                      item->pivot_rotation[0], item->pivot_rotation[1], item->pivot_rotation[2]);
        s += text + Describe(item->motion);
        // The kind decides which type the item is cast to. A bone matches none of the branches and
        // has only the common part.
        if (item->kind == LWItem::Object)
        {
            const auto& o = static_cast<const LWObject&>(*item);
            std::snprintf(text, sizeof text, " layer %d path '%s' null %d shadows %d", o.layer,
                          o.path.c_str(), o.null_object, o.shadow_options);
            s += text;
        }
        else if (item->kind == LWItem::Light)
        {
            const auto& l = static_cast<const LWLight&>(*item);
            // The flag is turned into an int because %d expects one.
            std::snprintf(text, sizeof text,
                          " type %d shadow %d size %d cone %d fuzziness %.17g colour ", l.type,
                          l.shadow_type, l.shadow_map_size, int(l.use_cone_angle),
                          l.shadow_fuzziness);
            s += text + Describe(l.color) + " intensity " + Describe(l.intensity) + " cone " +
                 Describe(l.cone_angle) + " edge " + Describe(l.edge_angle) + " map angle " +
                 Describe(l.shadow_map_angle);
        }
        else if (item->kind == LWItem::Camera)
        {
            const auto& c = static_cast<const LWCamera&>(*item);
            std::snprintf(text, sizeof text, " frame %d %d aspect %.17g aa %d fields %d zoom ",
                          c.frame_width, c.frame_height, c.pixel_aspect, c.antialiasing,
                          int(c.field_rendering));
            s += text + Describe(c.zoom);
        }
        // With one item a line, a failed comparison in googletest can show which items differ.
        s += "\n";
    }
    return s;
}
} // namespace lwtest
