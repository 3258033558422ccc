// A variator for the variations wizard's tests and display program: one
// node over a value, a seed, a colour and a gradient channel, which records
// what the wizard asks and pictures each slot as a disc of its colour.
#pragma once

#include "app/editor/GEditorHandler.h"
#include "app/materials/Variator.h"

#include "image/ColorCollections.h"
#include "image/Colors.h"
#include "image/PixelMap.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows_ui.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace wizardtest
{
/// The test object's node: a value, a seed, a colour and a gradient.
class WizardTestNode : public GEditorHandler, public VariatorNode
{
public:
    // Two keys at the very ends, so the gradient channel has a difference to work with.
    WizardTestNode()
    {
        gradient.insert(new OrderedColor(RGB_Color(10, 20, 30), 0.0));
        gradient.insert(new OrderedColor(RGB_Color(200, 100, 50), 1.0));
    }
    // The order of insertion is a contract with Picture(), which finds the colour by index: value
    // 0, seed 1, red, green and blue 2 to 4, gradient 5.
    void collect_channels(TGCollection<VariatorChannelInfo>& list) override
    {
        auto* v = new ValueVariatorChannelInfo<double>(this, "Value");
        // The channel writes straight into this node's field, so the node has to outlive its
        // channels.
        v->target = &value;
        v->minimum = 0.0;
        v->maximum = 1.0;
        // Both slots start from the object's value, so Initial and Current look alike until a step
        // is made.
        v->values[VariatorChannelInfo::kInitialSlot] = value;
        v->values[VariatorChannelInfo::kCurrentSlot] = value;
        list.insert(v);
        SeedVariatorChannelInfo::Add(list, this, "Seed", &seed);
        AddFColorVariationChannels(list, this, "Colour", &colour, 1.0f);
        auto* g = new OrderedColorCollectionVariatorChannel(this, "Gradient");
        g->set_ptr(&gradient);
        list.insert(g);
    }
    CString get_caption() override { return "Test"; }

    double value = 0.5;
    int seed = 7;
    GFColor colour{0.2f, 0.4f, 0.6f};
    OrderedColorCollection gradient;
};

/// Records what the wizard asks; a slot's picture is grey by its value.
class WizardTestVariator : public Variator
{
public:
    WizardTestVariator() { VariatorChannelInfo::SetSeed(1234); }
    // The channels point into the node's fields and the node list at the node itself, so both
    // lists are emptied before the node is deleted.
    ~WizardTestVariator() override
    {
        m_channels.remove_all();
        m_nodes.remove_all();
        delete node;
        VariatorChannelInfo::ClearSeed();
    }
    void collect_nodes() override
    {
        // Emptied first, so that collecting again does not list the node twice.
        m_nodes.remove_all();
        m_nodes.insert(node);
    }
    TGVector<GString>& get_view_names() override
    {
        // Rebuilt on each call so the names do not pile up; the reference stays good as long as
        // the variator lives.
        m_viewNames.clear();
        m_viewNames.append(GString("Front"));
        m_viewNames.append(GString("Top"));
        return m_viewNames;
    }
    TGVector<GString>& get_renderer_names() override
    {
        m_rendererNames.clear();
        m_rendererNames.append(GString("Draft"));
        m_rendererNames.append(GString("Final"));
        return m_rendererNames;
    }
    PixelMap* get_picture(int slot, int, int, bool) override
    {
        pictured.push_back(slot);
        // Posts an Escape key press to the main window while pictures are being made, as if the
        // user had pressed it. Posting returns at once, so this picture is still delivered and the
        // key is seen when messages are next read.
        if (slot == escapeAt)
            ::PostMessageA(AfxGetMainWnd()->GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
        return Picture(slot);
    }
    void run_mutation(int from, int to) override
    {
        // The request is noted before the channels run, and each channel then mutates on its own
        // from the same pair of slots.
        mutations.emplace_back(from, to);
        for (long i = 0; i < m_channels.getCount(); ++i)
            m_channels.at(i)->run_mutation(from, to);
    }
    void set_as_current(int slot) override
    {
        currents.push_back(slot);
        for (long i = 0; i < m_channels.getCount(); ++i)
            m_channels.at(i)->set_as_current(slot);
    }
    void crossbreed(int* slots, int count, int to) override
    {
        // Copies the slot numbers out of the caller's array, so the record stays valid after the
        // call.
        crosses.emplace_back(slots, slots + count);
        for (long i = 0; i < m_channels.getCount(); ++i)
            m_channels.at(i)->crossbreed(slots, count, to);
    }

    /// A disc of the slot's colour on grey, as wide as its value asks.
    PixelMap* Picture(int slot) const
    {
        // The caller owns the returned picture.
        auto* picture = new PixelMap(picture_width(), picture_height(), AbstractImage::RGB);
        picture->full_fill(RGB_Color(96, 96, 96));
        // Mid grey and a half-size disc stand in when no channels have been collected.
        float rgb[3] = {0.5f, 0.5f, 0.5f};
        double value = 0.5;
        for (long i = 0; i < m_channels.getCount(); ++i)
        {
            // The value is the one double channel. The float channels at indexes 2 to 4 supply
            // red, green and blue; the index test keeps rgb within its three entries.
            if (auto* c = dynamic_cast<ValueVariatorChannelInfo<double>*>(m_channels.at(i)))
                value = c->values[slot];
            if (auto* c = dynamic_cast<ValueVariatorChannelInfo<float>*>(m_channels.at(i));
                c && i >= 2 && i < 5)
                rgb[i - 2] = c->values[slot];
        }
        const RGB_Color disc(GFColor(rgb[0], rgb[1], rgb[2]));
        const int w = picture->get_width(), h = picture->get_height();
        // The disc's diameter runs from 0.2 to 0.8 of the shorter side, so it never touches the
        // edge. For a 200 by 200 picture and a value of 0.5 the radius is (0.2 + 0.3) * 200 / 2 =
        // 50.
        const double radius = (0.2 + 0.6 * value) * std::min(w, h) / 2;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((x - w / 2.0) * (x - w / 2.0) + (y - h / 2.0) * (y - h / 2.0) <=
                    radius * radius)
                    picture->set_pixel(x, y, disc);
        return picture;
    }

    // Owned here and deleted in the destructor; collect_nodes() only lists it.
    WizardTestNode* node = new WizardTestNode;
    std::vector<std::pair<int, int>> mutations;
    std::vector<int> currents;
    std::vector<std::vector<int>> crosses;
    std::vector<int> pictured;
    // The slot whose picture triggers the Escape key; -1 leaves it off for ordinary slots.
    int escapeAt = -1;
};
} // namespace wizardtest
