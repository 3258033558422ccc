// The model of object variations: a variator works on a duplicate of an
// object, walks the duplicate's editor-handler tree and keeps a flat list of
// channels, each one variable value of the object with ten variant slots
// (0 the initial one, 1 to 8 the samples, 9 the current one). Plug-ins derive
// their variators, nodes and channels from the classes here.
#pragma once

#include "app/module/Forward.h"
#include "base/GCollection.h"
#include "base/GObject.h"
#include "base/GString.h"
#include "base/TGVector.h"
#include "math/Math.h"
#include "platform/windef.h"

#include <algorithm>
#include <cmath>
#include <utility>

class COleDataObject;
class GFColor;
class OrderedColorCollection;
class PixelMap;
struct CameraParameters_Info;
typedef struct _TREEITEM* HTREEITEM;

/// One variable value of an object under variation.
class VariatorChannelInfo : public GObject
{
public:
    static constexpr int kSlotCount = 10;
    static constexpr int kInitialSlot = 0;
    static constexpr int kCurrentSlot = 9;
    static constexpr float kDefaultLevel = 0.5f;

    VariatorChannelInfo() = default;
    VariatorChannelInfo(VariatorNode* node, const GString& name);
    VariatorChannelInfo(const VariatorChannelInfo&) = default;
    VariatorChannelInfo& operator=(const VariatorChannelInfo&) = default;
    ~VariatorChannelInfo() override;

    /// Makes slot `to` a mutation of slot `from`.
    virtual void run_mutation(int from, int to);
    virtual void run_mutation();
    /// Makes slot `to` a cross of the listed slots.
    virtual void crossbreed(int* slots, int count, int to);
    /// The object's variable takes the slot's value.
    virtual void select_variant(int slot);
    /// The current slot takes the slot's value.
    virtual void set_as_current(int slot);
    /// The slot takes `other`'s value in `otherSlot` when `other` is a
    /// channel of the same kind and name.
    virtual void copy_value(int slot, VariatorChannelInfo* other, int otherSlot);

    static bool IsSlot(int slot) { return slot >= 0 && slot < kSlotCount; }
    /// Seeds the generator from the clock plus its next value; after
    /// SetSeed, from its next value alone, so that runs repeat.
    static void Reseed();
    /// Seeds the generator and makes Reseed leave the clock out.
    static void SetSeed(long seed);
    /// Reseed takes the clock again.
    static void ClearSeed();

    HTREEITEM tree_item = nullptr;
    VariatorNode* node = nullptr;
    GString name;
    bool enabled = true;
    float level = kDefaultLevel;
    /// The placeholder ": const" channel of a node without channels.
    bool group = false;

    G_DECLARE_META()
};

/// Leaves a value as it is in both directions.
class TrivialTransform
{
public:
    static void f(double&, bool) {}
};

/// A channel of a plain value of type T, mutated in the space the
/// transform maps it into and kept within its bounds.
template <class T, class Transform = TrivialTransform>
class ValueVariatorChannelInfo : public VariatorChannelInfo
{
public:
    using VariatorChannelInfo::VariatorChannelInfo;

    void run_mutation(int from, int to) override
    {
        Reseed();
        if (!IsSlot(from) || !IsSlot(to))
            return;
        if (!enabled || level <= 0)
        {
            values[to] = values[from];
            return;
        }
        const double sharpness = std::pow(static_cast<double>(level), exponent);
        const double spread = std::sqrt(exponent);
        double x = static_cast<double>(values[from]);
        transform(x, false);
        if (2 * Math::Rand() - 1 >= 0)
            x += Math::Rand() * (static_cast<double>(maximum) - x) * sharpness / spread;
        else
            x -= Math::Rand() * (x - static_cast<double>(minimum)) * sharpness / spread;
        transform(x, true);
        const auto [low, high] = bounds();
        values[to] = static_cast<T>(std::clamp(x, low, high));
    }
    void run_mutation() override {}
    void crossbreed(int* slots, int count, int to) override
    {
        if (!enabled || !slots || count <= 0 || !IsSlot(to))
            return;
        double sum = 0;
        for (int i = 0; i < count; ++i)
        {
            if (!IsSlot(slots[i]))
                return;
            sum += static_cast<double>(values[slots[i]]);
        }
        values[to] = static_cast<T>(sum / count);
    }
    void select_variant(int slot) override
    {
        if (target && IsSlot(slot))
            *target = values[slot];
    }
    void set_as_current(int slot) override
    {
        if (IsSlot(slot))
            values[kCurrentSlot] = values[slot];
    }
    void copy_value(int slot, VariatorChannelInfo* other, int otherSlot) override
    {
        auto* same = dynamic_cast<ValueVariatorChannelInfo*>(other);
        if (same && same->name == name && IsSlot(slot) && IsSlot(otherSlot))
            values[slot] = same->values[otherSlot];
    }

    /// The bounds (of the transformed value) in the value's own space.
    std::pair<double, double> bounds() const
    {
        double low = static_cast<double>(minimum), high = static_cast<double>(maximum);
        transform(low, true);
        transform(high, true);
        if (high < low)
            std::swap(low, high);
        return {low, high};
    }

    T values[kSlotCount]{};
    T* target = nullptr;
    T minimum{};
    T maximum{};
    double exponent = 1.0;
    void (*transform)(double& value, bool inverse) = &Transform::f;
};

/// A random seed: a mutation draws a fresh one.
class SeedVariatorChannelInfo : public ValueVariatorChannelInfo<int>
{
public:
    using ValueVariatorChannelInfo<int>::ValueVariatorChannelInfo;
    ~SeedVariatorChannelInfo() override;

    void run_mutation(int from, int to) override;

    /// Appends a seed channel of the node targeting `seed`, whose initial
    /// and current slots hold its value.
    static void Add(TGCollection<VariatorChannelInfo>& list, VariatorNode* node,
                    const GString& name, int* seed);

    G_DECLARE_META()
};

/// Appends the red, green and blue channels of a colour (0 to 1 each).
void AddFColorVariationChannels(TGCollection<VariatorChannelInfo>& list, VariatorNode* node,
                                const GString& name, GFColor* color, float exponent);

/// A colour gradient: ten owned slot gradients and the object's one.
class OrderedColorCollectionVariatorChannel : public VariatorChannelInfo
{
public:
    OrderedColorCollectionVariatorChannel();
    OrderedColorCollectionVariatorChannel(VariatorNode* node, const GString& name);
    OrderedColorCollectionVariatorChannel(const OrderedColorCollectionVariatorChannel&) = delete;
    OrderedColorCollectionVariatorChannel&
    operator=(const OrderedColorCollectionVariatorChannel&) = delete;
    ~OrderedColorCollectionVariatorChannel() override;

    void run_mutation(int from, int to) override;
    void crossbreed(int* slots, int count, int to) override;
    void select_variant(int slot) override;
    void set_as_current(int slot) override;
    void copy_value(int slot, VariatorChannelInfo* other, int otherSlot) override;

    /// The target becomes the gradient; the initial and current slots
    /// copies of it.
    void set_ptr(OrderedColorCollection* gradient);
    /// Replaces the destination by a deep copy of the source.
    static void copy(OrderedColorCollection*& destination, OrderedColorCollection* source);
    /// Moves one colour component (0 to 1) by the level.
    void mutate(float& component);

    OrderedColorCollection* gradient(int slot) const
    {
        return IsSlot(slot) ? m_slots[slot] : nullptr;
    }
    OrderedColorCollection* target() const { return m_target; }

    float exponent = 1.0f;

    G_DECLARE_META()

private:
    OrderedColorCollection* m_slots[kSlotCount] = {};
    OrderedColorCollection* m_target = nullptr;
};

/// The mix-in of editor handlers that take part in a variation: a concrete
/// node is an editor handler that also derives from this class.
class VariatorNode : public GObject
{
public:
    VariatorNode();
    VariatorNode(const VariatorNode&) = delete;
    VariatorNode& operator=(const VariatorNode&) = delete;
    ~VariatorNode() override;

    /// The node as editor handler; null when it is none.
    GEditorHandler* get_handler();
    /// Appends the node's channels; nothing in the base.
    virtual void collect_channels(TGCollection<VariatorChannelInfo>& list);
    /// Collects the channels of this node and of every node below it.
    virtual void collect_channels_with_subnodes();
    virtual void run_mutation(int from, int to);
    virtual void run_mutation();
    virtual void select_variant(int slot);
    /// Appends its own channels, then those of the nodes below, depth first.
    void copy_channels_to(TGCollection<VariatorChannelInfo>& list);
    /// The tree item of the last channel; null without channels.
    HTREEITEM get_last_htreeitem() const;
    TGCollection<VariatorChannelInfo>& channels() { return m_channels; }

    static VariatorNode* NodeOf(GEditorHandler* handler);

    G_DECLARE_META()

private:
    TGCollection<VariatorChannelInfo> m_channels;
};

/// One object under variation, worked on through a duplicate of it.
class Variator : public GObject
{
public:
    static constexpr int kDefaultPictureSize = 200;

    Variator();
    /// Works on a duplicate of the handler's object.
    explicit Variator(GEditorHandler* handler);
    Variator(const Variator&) = delete;
    Variator& operator=(const Variator&) = delete;
    /// Frees the duplicate and its handler unless a subclass took them.
    ~Variator() override;

    virtual Variator* make_new_for(GObject* object);
    virtual void collect_channels(TGCollection<VariatorChannelInfo>& list);
    virtual void collect_nodes();
    virtual TGVector<GString>& get_view_names();
    virtual TGVector<GString>& get_renderer_names();
    /// A new picture of the slot's variant (the caller's); none in the base.
    virtual PixelMap* get_picture(int slot, int renderer, int view, bool fit);
    virtual void run_mutation(int from, int to);
    virtual void crossbreed(int* slots, int count, int to);
    virtual void init_variants_storage(int count);
    virtual void set_as_current(int slot);
    /// The object's values become the slot's variant.
    virtual void get_variant_data_object(GObject* object, int slot);
    virtual bool can_fit_into_view();
    virtual GStreamable* get_draggable(int slot);
    virtual DWORD OnDragOver(COleDataObject* data, DWORD keyState, int slot);
    virtual BOOL OnDrop(COleDataObject* data, DWORD effect, int slot);
    virtual void custom_options_dialog();

    /// A handler, with its sub-handler tree, of a deep copy of the
    /// handler's object; null when the object is not persistent.
    static GEditorHandler* duplicate(GEditorHandler* handler);
    static void build_subnodes_tree(GEditorHandler* handler);
    /// Appends the label of every camera of the scene.
    static void collect_camera_views(TGVector<GString>& names);
    /// The view of the first camera with that label; false when none has.
    static bool get_camera_info_by_name(CameraParameters_Info& info, const GString& name);

    GEditorHandler* handler() const { return m_handler; }
    /// Hands the duplicate's handler (and so the duplicate) to the caller.
    GEditorHandler* take_handler();
    TGCollection<VariatorChannelInfo>& channels() { return m_channels; }
    TGCollection<VariatorNode>& nodes() { return m_nodes; }
    int picture_width() const { return m_pictureWidth; }
    int picture_height() const { return m_pictureHeight; }
    void set_picture_size(int width, int height);
    int slot_count() const { return m_slotCount; }

    G_DECLARE_META()

protected:
    GEditorHandler* m_handler = nullptr;
    TGCollection<VariatorChannelInfo> m_channels{10, 10, false};
    TGCollection<VariatorNode> m_nodes{10, 10, false};
    TGVector<GString> m_viewNames;
    TGVector<GString> m_rendererNames;
    int m_pictureWidth = kDefaultPictureSize;
    int m_pictureHeight = kDefaultPictureSize;
    int m_slotCount = 0;
};
