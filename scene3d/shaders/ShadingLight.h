// The lights as shading sees them: the lights that are switched on, the
// global ambient colour, the count of their changes, and what a sample
// asks of each light. The scene's lights (lights/LightSource.h, a room
// above the shaders and the scene model) implement it; the shaders and the
// scene model reach the lights only through it.
#pragma once

#include "image/Colors.h"
#include "math/Vector3D.h"
#include "scene3d/module/Forward.h"

#include <cstdint>
#include <vector>

class GRenderer;

class ShadingLight
{
public:
    virtual ~ShadingLight();

    /// Switched on: in the global list.
    bool isOn() const;
    virtual bool isVisible() const = 0;
    /// Visible and lighting the object being drawn in this renderer.
    virtual bool isVisible(GRenderer& renderer) const = 0;
    virtual void set_visibility(unsigned char v) = 0;
    /// From a world point towards the light, not normalised.
    virtual Vector3D direction_to_light(const Vector3D& point) const = 0;
    /// The light's colour arriving at a world point, shadows included;
    /// `normal` is the receiver's normal for the shadow tests.
    virtual GFColor get_intensity(GRenderer& renderer, const Vector3D& point,
                                  const Vector3D& normal) = 0;
    /// direction_to_light of each point, in order.
    virtual void directions_to_light(const Vector3D* points, long count, Vector3D* out) const;
    /// get_intensity of each point and normal, in order: the same colours.
    virtual void get_intensities(GRenderer& renderer, const Vector3D* points,
                                 const Vector3D* normals, long count, GFColor* out);
    /// Whether direction_to_light and get_intensity give every point and
    /// normal the same bits in this renderer now (a distant light with no
    /// shadow in use); then `direction` and `color` are those. No by default.
    virtual bool same_everywhere(GRenderer& renderer, Vector3D& direction, GFColor& color);
    /// Before an object is drawn: whether the light lights it.
    virtual void prepare_to_draw_object(G3D_Object* object, GRenderer& renderer) = 0;

    /// The switched-on lights, in the order they were switched on.
    static std::vector<ShadingLight*> gList;
    static int getCount() { return int(gList.size()); }
    static void insert(ShadingLight* light);
    static void remove(ShadingLight* light);
    /// Visibility of every light in the list, from the last to the first.
    static void SetAllVisibility(bool visible);

    /// While it lives, every light counts as visible in one renderer,
    /// whatever its own visibility. Nothing of the lights changes, so the
    /// shading of a rendering thread may look through it. Views nest.
    class AllVisibleView
    {
    public:
        explicit AllVisibleView(GRenderer& renderer);
        ~AllVisibleView();
        AllVisibleView(const AllVisibleView&) = delete;
        AllVisibleView& operator=(const AllVisibleView&) = delete;

    private:
        GRenderer& m_renderer;
    };
    /// An AllVisibleView of the renderer lives: lights answer isVisible for
    /// it as if they were visible.
    static bool AllVisibleIn(const GRenderer& renderer);

    /// The global ambient light colour.
    static GFColor gAmbient;
    static const GFColor& Ambient() { return gAmbient; }
    static void Ambient(const GFColor& c) { gAmbient = c; }

    /// Counts changes of the lights (switching, visibility, preparing a
    /// rendering): what was computed from the lights under another count
    /// is stale.
    static uint64_t Epoch();
    static void Changed();

protected:
    ShadingLight() = default;
    ShadingLight(const ShadingLight&) = default;
    ShadingLight& operator=(const ShadingLight&) = default;
};
