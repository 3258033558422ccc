// MaxInterfaceObject: the 3ds Max link inside a project. It owns the
// objects mirrored from 3ds Max and refreshes them, keeps the light-export
// settings, and, while the application computes a shadow map, asks 3ds Max
// to render the same view and merges 3ds Max's nearer depths into the map,
// so that 3ds Max geometry casts shadows in the scene.
//
// The shadow pass runs in `draw` on rendering threads: the link's render
// lock lets one thread ask 3ds Max while the others wait for it and skip
// their own request; the wait for 3ds Max goes in slices that test the
// renderer's interrupted flag. 3ds Max's depths are kept until every band
// of the map is drawn and go into the map then, so that no band thread
// writes the map while they do.
#pragma once

#include "base/GCollection.h"
#include "base/GObject.h"
#include "base/GSUSInfo.h"
#include "math/ViewportRecords.h"
#include "scene3d/G3D_RQElement.h"
#include "scene3d/RenderableObject.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class A_Buffer;
class FMatrix;
class LightSource;
class MaxObject;
class UniformLightSource3D;

namespace mix
{
class FileMapStream;
class MIX_UniLight;
} // namespace mix

namespace MRV_MAX
{
/// The mirrored objects of an interface object; each streams as byte 0 and
/// its scene object. Freeing one condemns its scene object.
class MaxObjectCollection : public GCollection
{
public:
    MaxObjectCollection() : GCollection(10, 10, true) {}
    MaxObject* object(long i) const { return static_cast<MaxObject*>(at(i)); }
    void write(opstream& os) override;
    void read(ipstream& is) override;
    void freeItem(void* item) override;
    void write_item(opstream& os, void* item) override;
    void* read_item(ipstream& is) override;
};

class MaxInterfaceObject : public RenderableObject, public GScaledObject
{
public:
    static constexpr std::uint8_t kVersion = 8;
    /// The wait for 3ds Max's rendering tests the renderer this often.
    static constexpr unsigned kWaitSlice = 3000;
    /// The bias range of the light export.
    static constexpr double kLeastBias = 0.0;
    static constexpr double kLargestBias = 10.0;

    MaxInterfaceObject();
    ~MaxInterfaceObject() override;
    MaxInterfaceObject(const MaxInterfaceObject&) = delete;
    MaxInterfaceObject& operator=(const MaxInterfaceObject&) = delete;

    void write(opstream& os) override;
    /// Versions 0 to 8.
    void read(ipstream& is) override;
    /// The shadow pass (see above); draws nothing itself.
    void draw(GRenderer& renderer, RendererType type) override;
    /// One element of its own (InterfaceObjectRQElement).
    void collect_objects_for_draw(RenderingQueue& queue, GRenderer& renderer, RendererType type,
                                  unsigned flags) override;
    void scale_changed(double oldScale, double newScale) override;

    // Mirrored objects.
    int add_object(MaxObject* object);
    int remove_object(MaxObject* object);
    void collect_objects_of_kind(std::vector<MaxObject*>& out, int kind, bool clear);
    /// Updates every object, last first; true when all were.
    bool update_all_objects();
    long object_count() { return (m_Objects.pack(), m_Objects.getCount()); }

    // Rendering in 3ds Max.
    void set_render_in_max(bool on) { m_RenderInMax = on; }
    bool render_in_max_allowed() const { return m_RenderInMax; }
    bool can_render_in_max(GRenderer& renderer, RendererType type) const;
    void set_host_rendering(bool on) { m_HostRendering = on; }

    // Light export.
    bool export_lights();
    void finish_light_export();
    bool export_light(UniformLightSource3D& light);
    bool is_export_light(const LightSource* light) const;
    void clear_export_lights() { m_ExportLightList.clear(); }
    void add_export_light(const GObject* light) { m_ExportLightList.emplace_back(light); }
    const std::vector<GPointer>& export_light_list() const { return m_ExportLightList; }
    bool lights_exported() const { return m_LightsExported; }
    bool export_switch() const { return m_ExportLights; }
    void set_export_switch(bool on) { m_ExportLights = on; }
    double shadow_bias() const { return m_ShadowBias; }
    void set_shadow_bias(double bias) { m_ShadowBias = bias; }
    /// The record an exported light goes as, and its name.
    static void FillLightRecord(UniformLightSource3D& light, double bias, mix::MIX_UniLight& r);
    static std::string ExportName(UniformLightSource3D& light);

    /// Run for a project of version 7 or older once it is read: schedules
    /// the insertion of the link's composition filter. Filled by the
    /// filter's code; nothing while it is null.
    static void (*gScheduleFilterInsert)(MaxInterfaceObject& object);

    G_DECLARE_META()

private:
    static void ShadowPass(GCallBackReason reason, void* info, void* data);
    void render_in_max(GRenderer& renderer);
    /// Keeps the depths of 3ds Max's answer; nothing for an image of
    /// another size.
    void take_depths(mix::FileMapStream& image, int width, int height);
    /// The kept depths into the map where they are nearer, inside it; into
    /// a map that keeps coverage, each pixel 3ds Max drew as a sample.
    void merge_depths(FMatrix& depths, A_Buffer* coverage);

    MaxObjectCollection m_Objects;
    bool m_RenderInMax = true;
    bool m_LightsExported = false;
    std::atomic<bool> m_HostRendering{false};
    bool m_ExportLights = false;
    std::vector<GPointer> m_ExportLightList;
    double m_ShadowBias = 1.0;
    std::atomic<bool> m_ShadowTargetSet{true};
    std::atomic<FMatrix*> m_ShadowTarget{nullptr};
    /// The coverage of the map being computed, when it keeps one.
    std::atomic<A_Buffer*> m_ShadowCoverage{nullptr};
    /// The view of the shadow map being computed.
    ProjectorInfo m_ShadowView;
    /// 3ds Max's pixels of the pass, row after row, until the bands end.
    struct MaxPixel
    {
        float depth;
        std::uint8_t red, green, blue, transparency;
    };
    std::vector<MaxPixel> m_MaxDepths;
    int m_MaxWidth = 0;
    int m_MaxHeight = 0;
};

/// The interface object's queue element: of kind 4, after the scene's
/// surfaces, at distance 1 among its kind.
class InterfaceObjectRQElement : public G3D_RQElement
{
public:
    static constexpr RQueueElement::Type kKind = 4;
    static constexpr float kDistance = 1.0f;
    InterfaceObjectRQElement(MaxInterfaceObject* object, G3D_Object::RendererType type,
                             unsigned flags)
        : G3D_RQElement(object, type, flags, kKind)
    {
    }
    void calculate_params(GRenderer& renderer) override;
};
} // namespace MRV_MAX
