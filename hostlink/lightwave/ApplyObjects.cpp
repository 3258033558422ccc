// Set Object, Remove Object and Set Key Frame: the application's objects
// made, placed, keyed and removed in LightWave through Layout commands,
// found again only by their names.
#include "hostlink/lightwave/LwoWriter.h"
#include "hostlink/lightwave/SceneChanges.h"

namespace lwlink
{
namespace
{
// Turns object descriptions into Layout commands. A request's tree is copied and walked from the
// top down; each node is made or selected, found again by name, keyed over the preview range,
// parented and, where its type calls for it, given light switches and a target. Since commands act
// on Layout's current selection and names are the only link between steps, the order of select,
// place and parent matters. An unreadable value ends only its own object, and the walk goes on
// with the rest.
constexpr const char* kTargetSuffix = ".Target";
constexpr double kApplyAspect = 1.0;

/// How an object type is made or selected.
struct TypeRow
{
    std::int32_t type;
    const char* addCommand;   // null: a mesh file
    const char* createFailed; // shown when Layout refuses
    const char* selectFailed;
    std::int32_t kind; // looked up among, -1: all kinds
    // Aimed at a null of its own, named after the item with kTargetSuffix: "Cam" gets
    // "Cam.Target".
    bool targeted;
    bool light;
};

// The commands end in a blank because the name is appended as it is: "AddNull " and "Box" give
// "AddNull Box". A type without a row is reported by ApplyObject as not found.
const TypeRow kTypes[] = {
    {comm::kCamera, "AddCamera ", "Can't create camera", "Can't select camera", kLWCamera, true,
     false},
    {comm::kOmniLight, "AddPointLight ", "Can't create Omni light", "Can't select Point Light",
     kLWLight, false, true},
    {comm::kSpotlight, "AddSpotlight ", "Can't create Spot light", "Can't select Spot Light",
     kLWLight, true, true},
    {comm::kParallelLight, "AddDistantLight ", "Can't create Distant light",
     "Can't select Parallel Light", kLWLight, false, true},
    {comm::kMesh, nullptr, "Can't load mesh", "Can't select mesh", -1, false, false},
    {comm::kBoundingBox, "AddNull ", "Can't create Bounding Box", "Can't select Bounding Box", -1,
     false, false},
    {comm::kNullObject, "AddNull ", "Can't create Null Object", "Can't select Null Object", -1,
     false, false},
};

const TypeRow* RowOf(std::int32_t type)
{
    for (const TypeRow& row : kTypes)
        if (row.type == type)
            return &row;
    return nullptr;
}

// Returns false so that a caller can write `RunLayoutCommand(...) || Failed(...)` and show the
// message only when the command was refused.
bool Failed(const char* message)
{
    ShowError(message);
    return false;
}

std::string Hex(const char* verb, LWItemID item)
{
    return Printed("%s %x", verb, unsigned(item));
}

/// Runs `each` for the frames of the preview range.
template <class Each> void ForFrames(const PreviewSettings& s, Each each)
{
    // Both ends are included: frames 0 to 10 in steps of 5 at 25 frames a second run at 0, 0.2 and
    // 0.4 seconds. The step must be positive, which RefreshSceneSettings ensures; a last frame
    // below the first runs nothing.
    for (std::int32_t f = s.firstFrame; f <= s.lastFrame; f += s.step)
        each(f, float(f / s.framesPerSecond));
}

/// Writes the mesh's file and has Layout load it.
bool LoadMesh(comm::SceneObjectDesc& desc)
{
    const auto& block = desc.Block();
    const comm::SceneObjectParam& vertices = block.Param("VertexArray");
    const comm::SceneObjectParam& faces = block.Param("FaceArray");
    block.Param("FaceNormalArray");
    block.Param("WCSMatrix");
    std::string name = desc.Name();
    LwoWriter writer(name);
    // The geometry is taken at frame 0 only, whatever the preview range; movement comes from the
    // keys set later.
    const auto& points = *vertices.ValueForFrame(0).AsP3ArrayPtr();
    const auto& triangles = *faces.ValueForFrame(0).AsI3ArrayPtr();
    if (!WriteMeshFile(writer, points, triangles))
        return Failed("Can't create temp file");
    return RunLayoutCommand("LoadObject " + writer.Path()) || Failed("Can't load mesh");
}

// Each parameter's name is also the Layout command for it. The command goes out only where the
// value at frame 0 is false; a true value sends nothing.
void LightSwitches(const comm::SceneObjectDesc& desc)
{
    for (const char* name : {"CastShadows", "AffectDiffuse", "AffectSpecular"})
        if (!desc.Block().Param(name).ValueForFrame(0).AsBool())
            RunLayoutCommand(name);
}

bool SetUpTarget(const comm::SceneObjectDesc& desc, bool create, const PreviewSettings& s)
{
    // A missing target gets a message only when the object was just made. On an update it ends the
    // step silently.
    const LWItemID target = FindItemByName(desc.Name() + kTargetSuffix);
    if (!target)
        return create ? Failed("Can't find target") : false;
    if (create && !RunLayoutCommand(Hex("TargetItem", target)))
        return Failed("Can't set target item");
    // The controller commands are meant for the camera or light that ApplyObject selected, so they
    // must run before the target is selected for its own keys.
    RunLayoutCommand("HController 1");
    RunLayoutCommand("PController 1");
    RunLayoutCommand(Hex("SelectItem", target));
    ForFrames(s, [&](std::int32_t f, float t) { KeyTargetAt(desc, f, t); });
    return true;
}

/// Makes or selects the item; false after its message.
bool MakeOrSelect(const TypeRow& row, comm::SceneObjectDesc& desc, bool create)
{
    if (!create)
        return RunLayoutCommand("SelectByName " + desc.Name()) || Failed(row.selectFailed);
    // The target null is made before the item, so a refusal here ends the call with no camera or
    // light added.
    if (row.targeted && !RunLayoutCommand("AddNull " + desc.Name() + kTargetSuffix))
        return Failed("Can't create target");
    if (!row.addCommand)
        return LoadMesh(desc);
    return RunLayoutCommand(row.addCommand + desc.Name()) || Failed(row.createFailed);
}

// Makes or updates one item and keys it, with `reference` as its parent. It returns false once a
// step has failed with its message; ApplyOne does not pass that result on, so only an exception
// counts against the whole tree.
bool ApplyObject(LWItemID reference, comm::SceneObjectDesc& desc, bool create, bool depth)
{
    const PreviewSettings s = RefreshSceneSettings();
    const TypeRow* row = RowOf(desc.Type());
    if (!row)
    {
        ShowError("Object not found.");
        RunLayoutCommand("Refresh");
        return true;
    }
    if (desc.Type() == comm::kMesh)
    {
        // A mesh is loaded, selected and found under its cleaned name.
        std::string name = desc.Name();
        // The cleaned name is stored in the description because later lookups, including the one
        // ApplyObjectTree makes for the children's parent, read it from there.
        SanitizeItemName(name);
        desc.SetName(name);
    }
    if (!MakeOrSelect(*row, desc, create))
        return false;
    // The handler is applied to the null that MakeOrSelect has just left selected.
    if (desc.Type() == comm::kBoundingBox)
        RunLayoutCommand("ApplyServer CustomObjHandler CommBoundingBox");
    // Cameras and lights are looked up among their own kind, so an item of another kind with the
    // same name is not taken for them.
    const LWItemID item =
        row->kind < 0 ? FindItemByName(desc.Name()) : FindItemOfKindByName(desc.Name(), row->kind);
    if (item)
        RunLayoutCommand(Hex("SelectItem", item));
    // The reference can name the very object being applied, and an item cannot be its own parent,
    // so it then counts as having none.
    const LWItemID parent = item == reference ? 0 : reference;
    ForFrames(s, [&](std::int32_t f, float t)
              { PlaceItemFromDescription(desc, f, t, parent, depth, kApplyAspect); });
    if (item && parent)
        RunLayoutCommand(Hex("ParentItem", parent));
    if (row->light)
        LightSwitches(desc);
    if (row->targeted && !SetUpTarget(desc, create, s))
        return false;
    RunLayoutCommand("Refresh");
    return true;
}

/// Applies one object; false when it ended on a value it could not read.
bool ApplyOne(LWItemID reference, comm::SceneObjectDesc& desc, bool create, bool depth)
{
    try
    {
        ApplyObject(reference, desc, create, depth);
        return true;
    }
    catch (const comm::ESceneException& e)
    {
        Client().WriteLog("Set Object of " + desc.Name() + ": " + e.what());
        return false;
    }
}
} // namespace

// With `depth` false the node itself is applied under `item`, then the function calls itself with
// the item found for that node. With `depth` true only the children are applied, each under
// `item`, and each child's own children under the child. For A with child B: A goes under the
// reference, then B under A.
bool ApplyObjectTree(LWItemID item, comm::CSceneObjectNode& node, bool create, bool depth)
{
    bool whole = true;
    if (!depth)
    {
        whole = ApplyOne(item, node.desc, create, false);
        // The recursive call stands left of && so that the children are applied even when the node
        // itself failed; the loop below keeps the same order.
        return ApplyObjectTree(FindItemByName(node.desc.Name()), node, create, true) && whole;
    }
    for (comm::CSceneObjectNode& child : node.children)
    {
        whole = ApplyOne(item, child.desc, create, true) && whole;
        whole = ApplyObjectTree(FindItemByName(child.desc.Name()), child, create, true) && whole;
    }
    return whole;
}

bool LightWaveClient::OnSetObject(const comm::CSceneObjectNode& node, const comm::CNameList& names,
                                  bool create)
{
    // The last name in the list is the reference; an empty list or an empty last name means no
    // parent.
    const LWItemID reference =
        names.names.empty() || names.names.back().empty() ? 0 : FindItemByName(names.names.back());
    comm::CSceneObjectNode tree = node; // names are cleaned as they are applied
    return ApplyObjectTree(reference, tree, create, false);
}

bool LightWaveClient::OnRemoveObject(const comm::CNameList& names)
{
    if (names.names.empty())
        return false;
    const std::string& name = names.names.back();
    const LWItemID item = FindItemByName(name);
    if (!item)
        return false;
    // ClearSelected removes whatever is selected, so the item has to be selected directly before
    // it.
    RunLayoutCommand(Hex("SelectItem", item));
    RunLayoutCommand("ClearSelected");
    const LWItemID target = FindItemByName(name + kTargetSuffix);
    if (!target)
        return false;
    RunLayoutCommand(Hex("SelectItem", target));
    RunLayoutCommand("ClearSelected");
    return true;
}

bool LightWaveClient::OnSetKeyFrame(comm::CSceneObjectNode& node, std::int32_t frame)
{
    // The request holds a pointer to the caller's node, not a copy, so no step is needed to read
    // results back.
    return RunRequest(16,
                      [&](PendingRequest& p)
                      {
                          p.output = &node;
                          p.firstFrame = frame;
                      });
}
} // namespace lwlink
