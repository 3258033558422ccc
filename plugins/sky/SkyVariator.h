// The sky's variations: typed channels over a whole number, a float or a
// double of a layer, mutated in the space of a transform (none, square or
// cube root, decimal logarithm, a page's scale) and kept within their
// bounds; and the variator of a compound sky, whose nodes are the sky's
// handler and its layers' handlers and whose pictures are renderings of a
// clone of the varied sky in the preview window.
//
// The sky's variations (`SkyVariator` on the application's `Variator`: the nodes of the sky and of
// its varied layers, typed channels `IntVariatorChannel`, `FloatVariatorChannel` and
// `DoubleVariatorChannel` with square-root, cube-root and logarithm transforms, every mutation kept
// within its bounds by the base channel, a variant's picture rendered from a clone of the sky in
// the preview window with a light of its own on the rendering list, never in the scene, when the
// scene has none); `sky_pages_app` shows the sky page, the class picker and the sun page with its
// preview on an Xvfb screen (`sky-page.png`, `add-layer.png`, `sun-page.png`).
#pragma once

#include "app/materials/Variator.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

class CompoundSky;
class GEditorHandlerCollection;
class G3D_Object;

/// The transforms of the channels: forward into the space of mutation,
/// back with `inverse`.
struct SquareRootTransform
{
    static void f(double& value, bool inverse);
};
struct CubeRootTransform
{
    static void f(double& value, bool inverse);
};
struct Log10Transform
{
    static void f(double& value, bool inverse);
};

/// A channel of a value of type T that the sky's handlers attach to a
/// field of their object.
template <class T> class SkyVariatorChannel : public ValueVariatorChannelInfo<T>
{
public:
    using Base = ValueVariatorChannelInfo<T>;
    using Base::Base;

    /// All ten values 0.
    void reset() { std::fill(std::begin(this->values), std::end(this->values), T{}); }
    /// The channel varies `target`; the initial and current values are its.
    void attach(T* target)
    {
        this->target = target;
        if (target)
            this->values[VariatorChannelInfo::kInitialSlot] =
                this->values[VariatorChannelInfo::kCurrentSlot] = *target;
    }
};

class IntVariatorChannel : public SkyVariatorChannel<int32_t>
{
public:
    using SkyVariatorChannel<int32_t>::SkyVariatorChannel;
};

class FloatVariatorChannel : public SkyVariatorChannel<float>
{
public:
    using SkyVariatorChannel<float>::SkyVariatorChannel;
};

class DoubleVariatorChannel : public SkyVariatorChannel<double>
{
public:
    using SkyVariatorChannel<double>::SkyVariatorChannel;
};

using SkyTransform = void (*)(double& value, bool inverse);

/// Appends a channel of the node over `target` with its bounds, power and
/// transform (none when null).
template <class Channel, class T>
void AddSkyVariationChannel(TGCollection<VariatorChannelInfo>& list, VariatorNode* node,
                            const GString& name, T* target, T minimum, T maximum, double power,
                            SkyTransform transform = nullptr)
{
    auto* channel = new Channel(node, name);
    channel->attach(target);
    channel->minimum = minimum;
    channel->maximum = maximum;
    channel->exponent = power;
    if (transform)
        channel->transform = transform;
    list.insert(channel);
}

inline void AddDoubleVariationChannel(TGCollection<VariatorChannelInfo>& list, VariatorNode* node,
                                      const GString& name, double* target, double minimum,
                                      double maximum, double power,
                                      SkyTransform transform = nullptr)
{
    AddSkyVariationChannel<DoubleVariatorChannel>(list, node, name, target, minimum, maximum, power,
                                                  transform);
}

class SkyVariator : public Variator
{
public:
    SkyVariator();
    /// Varies a duplicate of the handler's sky.
    explicit SkyVariator(GEditorHandler* handler);
    ~SkyVariator() override;

    Variator* make_new_for(GObject* object) override;
    /// The sky's own node, then the node of every layer of the sky.
    void collect_nodes() override;
    /// "Preview" and the scene's cameras.
    TGVector<GString>& get_view_names() override;
    TGVector<GString>& get_renderer_names() override;
    /// The variant rendered from a clone of the sky in the preview window;
    /// null when it cannot be rendered now.
    PixelMap* get_picture(int slot, int renderer, int view, bool fit) override;
    void run_mutation(int from, int to) override;
    void crossbreed(int* slots, int count, int to) override;
    /// Slots 0 to 8; the current slot stays.
    void set_as_current(int slot) override;
    /// A clone of the sky wearing the variant's values.
    GStreamable* get_draggable(int slot) override;
    DWORD OnDragOver(COleDataObject* data, DWORD keyState, int slot) override;
    /// A dragged compound sky's values become the variant of the cell.
    BOOL OnDrop(COleDataObject* data, DWORD effect, int slot) override;

    CompoundSky* sky() const { return m_sky; }

    G_DECLARE_META()

private:
    CompoundSky* m_sky = nullptr;
    /// The clone of the last picture.
    G3D_Object* m_previewClone = nullptr;
    /// The handlers of the layers, whose nodes the variator holds.
    GEditorHandlerCollection* m_layerHandlers = nullptr;
};
