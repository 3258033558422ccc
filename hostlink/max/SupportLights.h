// The support lights: 3ds Max lights that stand for the application's
// lights, with its colour and intensity and its shadow maps, so that 3ds
// Max renders the application's shadows. The directional and omni lights
// have no cone; the spot light has a cone and a target (MRVTarget). The
// link's light export makes them and keeps a record of each, so that the
// delete message removes them all again.
//
// The application exports each of its lights with MIX_EXPORT_LIGHT: a light record, the name of a
// named block that holds the light's shadow maps as an "SHMP" stream (the `.shm` layout of the
// application's shadow-map files) and the name of the 3ds Max light it stands for.
//
// With the main thread parked (a main thread that does not come leaves the scene as it was), the
// link thread makes an omni (kind 0), directional (1) or spot (any other kind) support light, reads
// the block's maps (a block that cannot be opened places nothing; one without valid maps places the
// light without maps), switches the named host light off when the record asks and it is a light,
// creates the light's node (and the spot light's target "NAME.target"), applies the record's
// colour, intensity, cone, filter mode and bias, selects it and records it. MIX_DELETE_SUPOBJ
// deletes every recorded light with its target and switches the host lights back as they were;
// lights the user deleted already are passed over.
//
// Every size read from a stream, a file or scene data (the projector size, the map count, a
// raster's side and extents) is checked in 64 bits against the bytes left and a cap (a side of at
// most 16384, one map's cells within 1 GiB) before anything is allocated. A stream that ends early
// or breaks a bound ends the reading with the maps read whole before it; scene data keeps the maps
// before a damaged one ("Error loading MRV shadow map").
//
// At each shaded point a light asks its maps for the least light any of them lets through: outside
// a map's clip volume or raster, through an empty cell (above 1e10), and for a map read back from
// scene data (which stores no projector) the answer is 1; filter mode 0 weighs four depth tests
// (relative tolerance 0.001), mode 1 reconstructs the surface of the four cells' corners (absolute
// tolerance of one unit; a ray along a reconstructed plane meets it nowhere and counts as empty),
// mode 2 takes the mean, any other mode 0. A point so far out that no cell index can be made lies
// outside the raster.
//
// In the view ports the directional light draws its line and marker, the omni light its marker, the
// spot light an icon of constant screen size (built once, from the falloff of the first spot light
// drawn) with its hotspot and falloff circles, nothing while it is off, and the target a box of
// constant screen size, yellow while a light looks at it. Asked to draw only the damaged rectangle,
// the spot light draws its icon only there. The spot light's world box holds its icon, its cone's
// end and falloff circle; the target's boxes keep its screen size. The spot light's creation mode
// makes the light and its target at the press, moves the target with the drag and ends at the
// release; a release within 2 pixels of the press aborts and deletes both nodes. Told by 3ds Max
// that the user deleted or deselected the new light (its registered notifications), the mode closes
// the light's panels, lets go of it as it is and prepares a fresh one; a deleted target is
// forgotten.
//
// A volume light effect of 3ds Max steps the volumes of the lights it names along each eye ray
// (`TraverseVolume`): the directional and omni lights hand on their whole light for each step
// (their colour, intensity and step length), the spot light black steps; lights no volume names are
// not stepped.
//
// While a support light is edited in the modify panel it shows "General parameters" (the "On:"
// switch, the colour as a swatch and as R, G, B and H, S, V spinners of 0 to 255 that follow each
// other, the multiplier and "Exclude...", which opens 3ds Max's exclusion-list dialog on the
// light's list), "Shadow Parameters" ("Use shadow", "Load from file", "Load", map bias, size and
// range) and, for a spot light, "Spot light" (hotspot and falloff).
//
// A hotspot typed within two degrees of the falloff pushes the falloff to the hotspot plus two; a
// falloff typed within two degrees of the hotspot becomes the hotspot plus two; a hotspot above 177
// or a falloff above 179 puts the spinner back to that limit and leaves the light as it was. "Load"
// reads a `.shm` file through the bounded reader above and replaces the light's maps; a cancelled
// dialog or a refused file leaves the light without maps.
//
// Clearing "Use shadow" disables "Load from file" and "Load" and stores the three map spinners into
// the light, as closing the rollups does. "Load from file" is kept in the light as soon as it is
// clicked, so that a rollup reloaded from the light (after any change of a parameter) keeps it.
#pragma once

#include "hostlink/max/ShadowMaps.h"

#include "hostlink/mix/MixObjects.h"
#include "hostsdk/max/include/MaxGraphics.h"
#include "hostsdk/max/include/MaxParams.h"
#include "hostsdk/max/include/MaxPlugin.h"
#include "hostsdk/max/include/MaxRender.h"

#include <memory>
#include <string>
#include <vector>

class MRVBaseLight;
class GeneralParamsPanel;
class ShadowParamsPanel;
class SpotParamsPanel;

/// A support light that the link placed: its node, the light, the on state
/// of the host light it switched off (-1 for none) and that light's name.
struct SupportLightRecord
{
    INode* node;
    MRVBaseLight* light;
    int previousState;
    std::string name;
};

class MRVBaseLight : public GenLight
{
public:
    // The parameters of the first block.
    enum
    {
        kColor,
        kIntensity,
        kMapBias,
        kMapSize,
        kMapRange
    };

    MRVBaseLight();
    ~MRVBaseLight() override;
    MRVBaseLight(const MRVBaseLight&) = delete;
    MRVBaseLight& operator=(const MRVBaseLight&) = delete;

    void BeginEditParams(Interface* ip, ULONG flags, Animatable* prev) override;
    void EndEditParams(Interface* ip, ULONG flags, Animatable* next) override;
    int NumSubs() override { return 1; }
    Animatable* SubAnim(int i) override;
    std::string SubAnimName(int i) override;
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override;
    void SetReference(int i, RefTargetHandle target) override;
    RefResult NotifyRefChanged(Interval changeInt, RefTargetHandle target, PartID& part,
                               RefMessage message) override;
    ObjectState Eval(TimeValue t) override;
    Interval ObjectValidity(TimeValue t) override;
    IOResult Save(ISave* save) override;
    IOResult Load(ILoad* load) override;

    void SetUseLight(int onOff) override;
    BOOL GetUseLight() override { return m_on; }
    void Enable(int onOff) override { m_on = onOff; }
    Point3 GetRGBColor(TimeValue t, Interval& valid = ScratchInterval()) override;
    void SetRGBColor(TimeValue t, const Point3& rgb) override;
    float GetIntensity(TimeValue t, Interval& valid = ScratchInterval()) override;
    void SetIntensity(TimeValue t, float value) override;
    float GetMapBias(TimeValue t, Interval& valid = ScratchInterval()) override;
    void SetMapBias(TimeValue t, float bias) override;
    int GetMapSize(TimeValue t, Interval& valid = ScratchInterval()) override;
    void SetMapSize(TimeValue t, int size) override;
    float GetMapRange(TimeValue t, Interval& valid = ScratchInterval()) override;
    void SetMapRange(TimeValue t, float range) override;
    int GetShadow() override { return m_shadow; }
    void SetShadow(int on) override { m_shadow = on; }
    ExclList& GetExclList() override { return m_exclusion; }
    void SetExclusionList(ExclList& list) override { m_exclusion = list; }
    float GetTDist(TimeValue, Interval& = ScratchInterval()) override { return m_targetDistance; }
    void SetTDist(TimeValue, float distance) override { m_targetDistance = distance; }
    float GetHotspot(TimeValue, Interval& = ScratchInterval()) override { return -1.0f; }
    float GetFallsize(TimeValue, Interval& = ScratchInterval()) override { return -1.0f; }
    float GetAtten(TimeValue, int, Interval& = ScratchInterval()) override { return 0.0f; }
    float GetAspect(TimeValue, Interval& = ScratchInterval()) override { return 1.0f; }
    Control* GetColorControl();
    void SetColorControl(Control* control);

    // What the link and the panels call.
    /// The parameter block with its defaults; once, right after making.
    virtual void BuildParamBlocks();
    virtual void UpdateUI(TimeValue t);
    /// The link record's colour, intensity, filter mode and bias.
    virtual void ApplyLinkSettings(TimeValue t);
    /// Whether the host light of the record's name is to be switched off.
    virtual int ReplacesHostLight() { return m_record.m_Reserved; }
    virtual void ReadLinkRecord(mix::FileMapStream& stream) { m_record.ExtractFrom(stream); }
    /// Puts the light's node (and a spot light's target) where the record says.
    virtual void PlaceInScene(INode*) {}

    /// How much of the light reaches world point P (1 without maps or
    /// with shadows off).
    float ShadowFactor(const Point3& p) const;
    /// Replaces the maps (deleting the old ones); null leaves none.
    void SetShadowMaps(std::unique_ptr<LightShadowMapList> maps);
    LightShadowMapList* ShadowMaps() const { return m_maps.get(); }
    /// "Load from file" of the shadow panel.
    int GetLoadFromFile() const { return m_loadFromFile; }
    void SetLoadFromFile(int on) { m_loadFromFile = on; }
    const mix::MIX_UniLight& Record() const { return m_record; }
    void SetRecord(const mix::MIX_UniLight& record) { m_record = record; }

    /// The support lights the link placed, in order.
    static std::vector<SupportLightRecord>& Registry();
    /// Deletes every support light the link placed (and its target) and
    /// switches their host lights back as they were.
    static void RemoveAllLights();

    Interface* m_interface = nullptr;

protected:
    int m_on = 1;
    ExclList m_exclusion;
    IParamBlock* m_block = nullptr;
    std::unique_ptr<LightShadowMapList> m_maps;
    int m_shadow = 0;
    std::unique_ptr<ShadowParamsPanel> m_shadowPanel;
    int m_loadFromFile = 0;
    std::unique_ptr<GeneralParamsPanel> m_generalPanel;
    float m_targetDistance = 0.0f;
    mix::MIX_UniLight m_record;

    void Changed() { NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE); }
    /// Entry `index` of the parameter block at t (zero without a block).
    template <class T> T BlockValue(int index, TimeValue t, Interval& valid) const;
    /// Sets entry `index` at t and tells the dependents.
    template <class T> void SetBlockValue(int index, TimeValue t, T value);
    /// Sets the record's filter mode and bias into every map.
    void ApplyMapSettings();
};

class MRVDirLight : public MRVBaseLight
{
public:
    Class_ID ClassID() const override;
    void GetClassName(std::string& name) override { name = "MRVDirLight"; }
    std::string SubAnimName(int) override { return "MRVDirLight Parameters"; }
    int Type() override { return DIRECT_LGT; }
    ObjLightDesc* CreateLightDesc(INode* node) override;
    void PlaceInScene(INode* node) override;
    void GetWorldBoundBox(TimeValue t, INode* node, ViewExp* view, Box3& box) override;
    void GetLocalBoundBox(TimeValue, INode*, ViewExp*, Box3& box) override { box.Init(); }
    int HitTest(TimeValue t, INode* node, int type, int crossing, int flags, IPoint2* p,
                ViewExp* view) override;
    int Display(TimeValue t, INode* node, ViewExp* view, int flags) override;
    /// One click places the light.
    CreateMouseCallBack* GetCreateMouseCallBack() override;
};

class MRVOmniLight : public MRVDirLight
{
public:
    void GetClassName(std::string& name) override { name = "MRVOmniLight"; }
    std::string SubAnimName(int) override { return "MRVOmniLight Parameters"; }
    int Type() override { return OMNI_LGT; }
    Interval ObjectValidity(TimeValue) override { return FOREVER; }
    ObjLightDesc* CreateLightDesc(INode* node) override;
    void PlaceInScene(INode* node) override;
    void GetWorldBoundBox(TimeValue t, INode* node, ViewExp* view, Box3& box) override;
    void GetLocalBoundBox(TimeValue t, INode* node, ViewExp* view, Box3& box) override;
    int Display(TimeValue t, INode* node, ViewExp* view, int flags) override;
    CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
};

class MRVSpotLight : public MRVBaseLight
{
public:
    enum
    {
        kHotspot,
        kFalloff
    };
    MRVSpotLight();
    ~MRVSpotLight() override;
    Class_ID ClassID() const override;
    void BeginEditParams(Interface* ip, ULONG flags, Animatable* prev) override;
    void EndEditParams(Interface* ip, ULONG flags, Animatable* next) override;
    void UpdateUI(TimeValue t) override;
    void GetClassName(std::string& name) override { name = "MRVSpotLight"; }
    int NumSubs() override { return 2; }
    Animatable* SubAnim(int i) override;
    std::string SubAnimName(int i) override;
    int NumRefs() override { return 2; }
    RefTargetHandle GetReference(int i) override;
    void SetReference(int i, RefTargetHandle target) override;
    RefResult NotifyRefChanged(Interval changeInt, RefTargetHandle target, PartID& part,
                               RefMessage message) override;
    int Type() override { return SPOT_LGT; }
    CreateMouseCallBack* GetCreateMouseCallBack() override;
    float GetHotspot(TimeValue t, Interval& valid = ScratchInterval()) override;
    void SetHotspot(TimeValue t, float degrees) override;
    float GetFallsize(TimeValue t, Interval& valid = ScratchInterval()) override;
    void SetFallsize(TimeValue t, float degrees) override;
    ObjLightDesc* CreateLightDesc(INode* node) override;
    int HitTest(TimeValue t, INode* node, int type, int crossing, int flags, IPoint2* p,
                ViewExp* view) override;
    /// The light, its icon, and its cone's end and falloff circle.
    void GetWorldBoundBox(TimeValue t, INode* node, ViewExp* view, Box3& box) override;
    void GetLocalBoundBox(TimeValue, INode*, ViewExp*, Box3& box) override { box.Init(); }
    int Display(TimeValue t, INode* node, ViewExp* view, int flags) override;

    void BuildParamBlocks() override;
    void ApplyLinkSettings(TimeValue t) override;
    void PlaceInScene(INode* node) override;

    /// The cone's share of the light at `angle` degrees off the axis.
    float ConeFactor(TimeValue t, double angle);
    /// The distance the cone is drawn to, and whether the node has a target.
    float ConeLength(TimeValue t, INode* node, bool& targeted);
    /// The icon all spot lights share, built from the falloff of the first drawn.
    static const Mesh& Icon(float falloff);

private:
    IParamBlock* m_spotBlock = nullptr;
    std::unique_ptr<SpotParamsPanel> m_spotPanel;
};

/// The look-at target of a support spot light: a small object that does
/// not render, stored as 3ds Max's own target.
class MRVTarget : public GeomObject
{
public:
    MRVTarget();
    Class_ID ClassID() const override { return Class_ID(0x1020, 0); }
    void GetClassName(std::string& name) override { name = "MRVTarget"; }
    int IsRenderable() override { return FALSE; }
    CreateMouseCallBack* GetCreateMouseCallBack() override;
    /// A vertex snap at the target's origin.
    void Snap(TimeValue t, INode* node, SnapInfo* snap, IPoint2* p, ViewExp* view) override;
    int Display(TimeValue t, INode* node, ViewExp* view, int flags) override;
    int HitTest(TimeValue t, INode* node, int type, int crossing, int flags, IPoint2* p,
                ViewExp* view) override;
    /// The boxes of its constant screen size.
    void GetWorldBoundBox(TimeValue t, INode* node, ViewExp* view, Box3& box) override;
    void GetLocalBoundBox(TimeValue t, INode* node, ViewExp* view, Box3& box) override;
    void GetDeformBBox(TimeValue t, Box3& box, Matrix3* tm, BOOL useSel) override;
    /// How often the shared cube was built (once for all targets).
    static int CubesBuilt();
};

/// The classes the plug-in registers as its third and fourth.
ClassDesc* GetMRVDirLightDesc();
ClassDesc* GetMRVSpotLightDesc();
/// Not registered: an omni light saved comes back as a directional light.
ClassDesc* GetMRVOmniLightDesc();
ClassDesc* GetMRVTargetDesc();

/// MIX_EXPORT_LIGHT's work: 1 when a support light was placed.
int ExportSupportLight(mix::FileMapStream& data);
