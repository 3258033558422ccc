/*
 * Keeps a surface's areas, its map and the object and window that preview one of its contents, and
 * streams what has to outlast the session. m_areas is the collection answered to callers;
 * m_ownAreas is set only during a loan, so which of the two is owned depends on it. The previewer
 * and its window can be deleted elsewhere, so both are watched through GPointers, and m_previewer
 * is used only after get_previewer() has confirmed it. The map is made on demand by get_map, and
 * dropping it is how a change of type takes effect. Subclasses supply the real previewer, map and
 * chart coordinates.
 */
#include "scene3d/areas/AreaEditBehaviour.h"

#include "base/GException.h"
#include "base/GString.h"
#include "base/pstream.h"
#include "gui/pickers/GStandardDialog.h"
#include "gui/responders/GResponder.h"
#include "image/PixelMap.h"
#include "image/PixelMapTools.h"
#include "math/GBox.h"
#include "math/Matrix3D.h"
#include "math/ViewportRecords.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/areas/AE_MapMarker.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaPreviewWindows.h"
#include "scene3d/areas/AreaPreviewer.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/module/Scene3DResource.h"

#include <string>

G_IMPLEMENT_META(AreaEditBehaviour, GBehaviour, &g_h3DModule)

namespace
{
// First byte of the record. read refuses a greater number and branches on smaller ones, so a
// change of layout needs a new number here and a branch there.
const uint8_t kVersion = 11;
// The side of the default map, and its colour.
const int kMapSide = 257;
const RGB_Color kMapColor(20, 20, 40);
// The events of the area editor that the behaviour takes from its owner.
const unsigned long kEditorCodes[] = {23325, 23327, 53323};
const unsigned long kModifiedCode = 23327;
// The preview window: the rectangle (0, 0, 641, 481) shrunk by 160 and 120
// on every side, looking from the eye along its negated direction.
const int kPreviewFrameWidth = 641, kPreviewFrameHeight = 481;
const int kPreviewInsetX = 160, kPreviewInsetY = 120;
const double kPreviewEye = 256;

struct AreaEditBehaviourDestroyer
{
    // Lets read hold half-loaded objects in a unique_ptr, so that they are released when a later
    // field throws.
    void operator()(GStreamable* s) const { GStreamable::destroy(s); }
};
} // namespace

void (*AreaEditBehaviour::ConvertIntoAreaEditable)(RenderableObject* object) = nullptr;

AreaEditBehaviour::AreaEditBehaviour() : AreaEditBehaviour(new AreaCollection, 1) {}

// The marker gets the address of m_map, not the map, so that pointer stays valid when the map is
// replaced.
AreaEditBehaviour::AreaEditBehaviour(AreaCollection* areas, unsigned char constructFlag)
    : m_areas(areas ? areas : new AreaCollection), m_marker(std::make_unique<AE_MapMarker>(&m_map)),
      m_constructFlag(constructFlag)
{
}

AreaEditBehaviour::~AreaEditBehaviour()
{
    // The previewer goes first, while the scene that holds it still exists to give it up; closing
    // the window first would take the scene away.
    set_previewer(nullptr);
    if (GObject* window = m_previewWindow.get())
        if (AreaPreviewWindows* windows = AreaPreviewWindows::Get())
            windows->close(window);
    // Ends a loan, so that m_areas is the own collection again and the next line does not delete
    // the lender's.
    lend_areas(nullptr);
    GStreamable::destroy(m_areas);
    // The marker holds the address of m_map, so it goes before the map does.
    m_marker.reset();
    delete m_map;
}

void AreaEditBehaviour::lend_areas(AreaCollection* areas)
{
    if (!areas)
    {
        if (m_ownAreas)
            m_areas = m_ownAreas;
        m_ownAreas = nullptr;
        return;
    }
    // Only the first loan saves the own collection. If A is lent and then B, m_ownAreas still
    // holds the own one and not A, which would otherwise be deleted here later.
    if (!m_ownAreas)
        m_ownAreas = m_areas;
    m_areas = areas;
}

AreaPreviewer* AreaEditBehaviour::get_previewer() const
{
    // m_previewer is not cleared when the object dies elsewhere; the GPointer is, so it decides
    // whether the raw pointer may be used.
    return m_previewerAlive.get() ? m_previewer : nullptr;
}

void AreaEditBehaviour::set_previewer(AreaPreviewer* previewer)
{
    AreaPreviewer* old = get_previewer();
    // Setting the previewer already held must not destroy it, hence the comparison.
    if (old && old != previewer)
    {
        // Taken out of its owner before it is destroyed, so that the scene keeps no child that is
        // gone.
        if (GResponder* owner = old->get_owner())
            owner->remove(old);
        GStreamable::destroy(old);
    }
    m_previewer = previewer;
    m_previewerAlive = previewer;
}

AreaPreviewer* AreaEditBehaviour::prepare_previewer(Polyangle* region, Contents* contents)
{
    // A live previewer is linked anew in place, so a window already showing it goes on showing the
    // same object.
    if (get_previewer())
        m_previewer->link_with(m_areas, region, contents);
    else
        set_previewer(make_preview_object(region, contents));
    return get_previewer();
}

GObject* AreaEditBehaviour::preview(Polyangle* region, Contents* contents)
{
    AreaPreviewWindows* windows = AreaPreviewWindows::Get();
    if (GObject* window = m_previewWindow.get())
    {
        if (get_previewer())
        {
            m_previewer->link_with(m_areas, region, contents);
            if (windows)
                windows->raise(window);
            return window;
        }
        // The window lives but its previewer is gone, so it has nothing to show; it is closed and
        // a new one made below.
        if (windows)
            windows->close(window);
        m_previewWindow = nullptr;
    }
    GRect rect(0, 0, kPreviewFrameWidth, kPreviewFrameHeight);
    // Each side moves in by its inset, so the size becomes 641 - 2 * 160 = 321 by 481 - 2 * 120 =
    // 241.
    rect.grow(-kPreviewInsetX, -kPreviewInsetY);
    return make_preview_window(rect, region, contents);
}

GObject* AreaEditBehaviour::make_preview_window(const GRect& rect, Polyangle* region,
                                                Contents* contents)
{
    AreaPreviewWindows* windows = AreaPreviewWindows::Get();
    AreaPreviewer* previewer = prepare_previewer(region, contents);
    // With a previewer but no windows installed, the previewer stays held and the next call links
    // it again.
    if (!previewer || !windows)
        return nullptr;
    // Out of the scene of a window that is gone before the new one takes it.
    if (GResponder* owner = previewer->get_owner())
        owner->remove(previewer);
    // Looking down the diagonal at the origin; the up vector is the z axis
    // (a zero up vector leaves the view without a direction across).
    const Vector3D eye(kPreviewEye, kPreviewEye, kPreviewEye);
    const CameraParameters_Info camera(eye, -eye.normalized(), Vector3D(0, 0, 1),
                                       float(kPreviewEye), 0.0f);
    // When open gives null the previewer has not been taken as a child; it is still held here and
    // serves the next attempt.
    GObject* window = windows->open(SIZE{rect.w, rect.h}, camera, previewer);
    m_previewWindow = window;
    return window;
}

AreaPreviewer* AreaEditBehaviour::make_preview_object(Polyangle*, Contents*)
{
    return nullptr;
}

PixelMap* AreaEditBehaviour::get_map(bool rebuild)
{
    if (rebuild)
        delete_map();
    if (!m_map)
        m_map = make_map(m_mapType);
    return m_map;
}

void AreaEditBehaviour::delete_map()
{
    delete m_map;
    m_map = nullptr;
    // The name goes with the picture: write stores it, and read would load that file in place of
    // the map made since.
    m_mapFile = "";
}

bool AreaEditBehaviour::save_area_map()
{
    if (!m_map)
        return false;
    GFile chosen;
    if (!GStandardDialog::SavePixelMap(GString(g_h3DModule, IDS_SAVE_AREA_MAP).c_str(), m_map,
                                       chosen))
        return false;
    m_mapFile = chosen;
    return true;
}

bool AreaEditBehaviour::load_area_map()
{
    GFile chosen;
    PixelMap* map =
        GStandardDialog::LoadPixelMap(GString(g_h3DModule, IDS_LOAD_AREA_MAP).c_str(), &chosen);
    if (!map)
        return false;
    // delete_map also clears m_mapFile, so the new name is assigned after it. The old map is given
    // up only now that a new one is loaded.
    delete_map();
    m_map = map;
    m_mapFile = chosen;
    return true;
}

void AreaEditBehaviour::set_map_type(MapType type)
{
    // An unchanged type returns early, which keeps a map that was loaded or painted on.
    if (type == m_mapType || !get_owner() || !get_owner()->isKindOf("ParametricMesh"))
        return;
    m_mapType = type;
    delete_map();
}

PixelMap* AreaEditBehaviour::make_map(MapType)
{
    auto* map = new PixelMap(kMapSide, kMapSide, AbstractImage::RGB);
    map->full_fill(kMapColor);
    return map;
}

void AreaEditBehaviour::adjust_chart()
{
    if (m_areas)
        m_areas->adjust_chart(0, 0, 1, 1);
}

void AreaEditBehaviour::transform_to_local(const Vector3D&, float& u, float& v)
{
    u = 0;
    v = 0;
}

void AreaEditBehaviour::get_mesh_height_range(float& low, float& high) const
{
    auto* owner = g_cast<G3D_Object>(get_owner());
    if (!owner)
    {
        low = 0;
        high = 1;
        return;
    }
    const GBox box = owner->bounding_box();
    // high is a z value, not a height: a box 5 high whose lowest z is -2 gives -2 and 3.
    low = float(box.getOrigin().z);
    high = low + float(box.getZ().length());
}

GPoint* AreaEditBehaviour::make_object_pos(G3D_Object* object)
{
    auto* owner = g_cast<G3D_Object>(get_owner());
    if (!m_map || !object || !owner)
        return nullptr;
    // The centre of the object's own box, carried into the owner's coordinates, which
    // transform_to_local expects.
    const Vector3D centre = object->transform_to(*owner) * object->bounding_box().getCenter();
    float u = 0, v = 0;
    transform_to_local(centre, u, v);
    // v is turned over, and the last pixel is size - 1. On a 257 x 257 map (0.5, 1) gives pixel
    // (128, 0), and the default (0, 0) gives (0, 256).
    return new GPoint(int((m_map->get_width() - 1) * u), int((m_map->get_height() - 1) * (1 - v)));
}

void AreaEditBehaviour::handle_event(GEvent& event)
{
    GBehaviour::handle_event(event);
    GResponder* owner = get_owner();
    if (event.what == GEvent::evCommand)
    {
        for (unsigned long code : kEditorCodes)
            if (event.command == code && owner)
                owner->clear_event(event);
        return;
    }
    if (event.what == kAreaQueryKind && event.command == kAreaQueryCode)
    {
        // Stored as a GBehaviour pointer because Of casts it back to exactly that type; the two
        // casts must change together. Of also needs the data to remain once the event is cleared.
        event.data = reinterpret_cast<intptr_t>(static_cast<GBehaviour*>(this));
        if (owner)
            owner->clear_event(event);
        else
            event.what = GEvent::evNothing;
    }
}

void AreaEditBehaviour::attaching_to_object(GResponder* responder, unsigned char attach)
{
    GBehaviour::attaching_to_object(responder, attach);
    if (!responder)
        return;
    if (!attach)
    {
        responder->cancel_notification(responder, GEvent::evCommand, kModifiedCode);
        return;
    }
    // One pass is enough, since each attachment removes the one before it. The loop has to stop
    // here anyway, because detaching changes the list it walks.
    for (GBehaviour* b = responder->get_behaviours(); b; b = b->get_next())
        if (b != this && g_cast<AreaEditBehaviour>(b))
        {
            responder->detach_behaviour(b);
            b->condemn();
            break;
        }
    // Asked for after the earlier behaviour is detached, as its detaching branch cancels this same
    // kind and code on the same responder.
    responder->notify_when_modified(responder, GEvent::evCommand, kModifiedCode);
}

void AreaEditBehaviour::convert_into_areaeditable(RenderableObject* object)
{
    if (ConvertIntoAreaEditable)
        ConvertIntoAreaEditable(object);
}

AreaEditBehaviour* AreaEditBehaviour::Of(GResponder* responder)
{
    if (!responder)
        return nullptr;
    GEvent event;
    event.what = kAreaQueryKind;
    event.command = kAreaQueryCode;
    event.data = 0;
    GResponder::Message(responder, event);
    // Both signs are needed: an event nobody took keeps its kind, and one cleared by some other
    // handler still has data 0.
    if (event.what != GEvent::evNothing || !event.data)
        return nullptr;
    return g_cast<AreaEditBehaviour>(static_cast<GBehaviour*>(event.pointer()));
}

void AreaEditBehaviour::write(opstream& os)
{
    os.writeByte(kVersion);
    GBehaviour::write(os);
    // During a loan the own collection is written, so the lender's areas never enter this record.
    os.writeStreamablePointer(m_ownAreas ? m_ownAreas : m_areas, true);
    os.writeStreamablePointer(get_previewer(), true);
    os.writeByte(m_constructFlag);
    os.writeByte(m_mapType);
    // Only the name is stored, not the pixels; a map without a file is made anew after reading.
    os << m_mapFile;
    os.writeDWord(m_meshInvisible ? 1 : 0);
}

void AreaEditBehaviour::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    is.check();
    if (version > kVersion)
        throw OldVersionOfClass_Exception(version, "AreaEditBehaviour");
    GBehaviour::read(is);
    // Fields are read into locals, and this class's members change only after the last check
    // below.
    std::unique_ptr<AreaCollection, AreaEditBehaviourDestroyer> areas(
        is.readOwnedPointer<AreaCollection>());
    std::unique_ptr<AreaPreviewer, AreaEditBehaviourDestroyer> previewer;
    unsigned char constructFlag = 1;
    unsigned char mapType = HeightMap;
    GFile mapFile;
    bool invisible = false;
    // Fields came and went with the versions. A version 6 record, for example, holds the areas, a
    // pointer to drop, the previewer, the construct flag and the map type, but no map file.
    // Skipping a dropped pointer would misplace all that follows.
    if (version > 1)
    {
        if (version <= 7)
            DropStreamablePointer(is);
        previewer.reset(is.readOwnedPointer<AreaPreviewer>());
    }
    if (version >= 3)
        constructFlag = is.readByte();
    if (version == 4)
        DropStreamablePointer(is);
    else
    {
        if (version > 5)
            mapType = is.readByte();
        if (version > 6)
            is >> mapFile;
    }
    if (version > 10)
        invisible = is.readDWord() != 0;
    is.check();
    // Tested before the cast to MapType, so m_mapType never holds a value outside the seven modes.
    if (mapType >= MapTypeCount)
        throw InvalidPStream_Exception();

    set_previewer(previewer.release());
    // A record without areas keeps the present collection, so m_areas does not become null.
    // Otherwise a loan is ended first, or the lender's collection would be destroyed.
    if (areas)
    {
        lend_areas(nullptr);
        GStreamable::destroy(m_areas);
        m_areas = areas.release();
    }
    m_constructFlag = constructFlag;
    m_mapType = MapType(mapType);
    m_meshInvisible = invisible;
    delete m_map;
    m_map = nullptr;
    m_mapFile = mapFile;
    if (!m_mapFile.isEmpty())
        m_map = PixelMapTools::LoadFromFile(m_mapFile.c_str());
    // Without a picture the stored type is given up too: type 4 with no map file comes back as
    // HeightMap.
    if (!m_map)
        m_mapType = HeightMap;
    m_marker = std::make_unique<AE_MapMarker>(&m_map);
    // Older records get numbered names, counted from 0: the third area, "Lake", becomes "2)Lake".
    if (version < 10)
        for (long i = 0; i < m_areas->getCount(); ++i)
            if (Area* area = m_areas->area_at(int(i)))
                area->set_name((std::to_string(i) + ")" + area->get_name().c_str()).c_str());
}
