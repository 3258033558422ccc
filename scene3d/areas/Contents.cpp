/*
 * Gives area contents their default answers, keeps their pictures, and decides which dropped
 * classes each kind accepts. A change only raises a flag; the next was_changed call drops both
 * pictures, and a sized picture is made again when one is asked for. Drop questions climb from a
 * class through its bases until a rule table decides. The list half owns its contents, raises a
 * flag of its own on edits, and reads a record into a temporary list before replacing its items.
 */
#include "scene3d/areas/Contents.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/Geometry.h"
#include "base/pstream.h"
#include "gui/dialogs/GBitmapStretcher.h"
#include "image/PixelMap.h"
#include "image/PixelMapTools.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/PlacingConditions.h"
#include "scene3d/module/Scene3DMeta.h"

#include <climits>
#include <memory>

G3D_IMPLEMENT_ANIMATABLE_META(Contents, GStreamable, nullptr)
G_IMPLEMENT_META(ContentsList, GCollection, &g_h3DModule)

namespace
{
const char* const kDefaultIcon = "ContentsDefaultIcon.bmp";
const RGB_Color kDefaultIconColor(0, 128, 0);
} // namespace

void* ReadPointerOf(ipstream& is, const type_info& type, bool owned)
{
    // A record of another class reads as null; only a null record may.
    const long start = is.tellg();
    void* object = owned ? is.readOwnedPointer(type) : is.readPointer(type);
    // A null record takes one byte, so a null result after more than one byte means that an object
    // was there but did not fit the type. When the stream cannot tell its position (start below 0)
    // the test is left out.
    if (!object && start >= 0 && is.tellg() - start > 1)
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    return object;
}

Contents::Contents() = default;

Contents::Contents(StreamableInit init) : GStreamable(init) {}

// The changed flag is not copied either: the new object starts with 0 from its initialiser.
Contents::Contents(const Contents& other)
    : GStreamable(other), GAnimatableObject(other), m_enabled(other.m_enabled), m_name(other.m_name)
{
}

Contents::~Contents()
{
    delete m_representationMap;
    delete m_representationCache;
}

void Contents::set_parameters()
{
    m_changed = 1;
}

Contents* Contents::Clone()
{
    return new Contents();
}

unsigned char Contents::exist_at(float, float, const Vector3D&, const Vector3D&)
{
    return 1;
}

PixelMap* Contents::get_representation_map()
{
    return m_representationMap;
}

// The result stays owned by the contents and lasts until the pictures are cleared or another size
// replaces the cache. With an own picture of 64 x 64, asking for 32 x 32 caches a resized copy,
// and asking again returns that same copy. Asking for 64 x 64 then returns the own picture and
// leaves the cache alone.
PixelMap* Contents::get_representation_map(const GPoint& size)
{
    if (size.x <= 0 || size.y <= 0)
        return nullptr;
    if (m_representationCache && m_representationCache->get_width() == size.x &&
        m_representationCache->get_height() == size.y)
        return m_representationCache;
    PixelMap* own = get_representation_map();
    if (own && own->get_width() == size.x && own->get_height() == size.y)
        return own;
    delete m_representationCache;
    // Nulled before the new picture is made: if that throws, the destructor must not delete the
    // old one a second time.
    m_representationCache = nullptr;
    m_representationCache =
        own ? PixelMapTools::Resize(*own, size.x, size.y, false) : create_representation_map(size);
    return m_representationCache;
}

// The map must not be the picture already held, since that one is deleted before the new pointer
// is stored.
void Contents::set_representation_map(PixelMap* map)
{
    clear_representation_map();
    m_representationMap = map;
}

void Contents::clear_representation_map()
{
    delete m_representationMap;
    m_representationMap = nullptr;
    delete m_representationCache;
    m_representationCache = nullptr;
}

// The caller owns the returned picture.
PixelMap* Contents::create_representation_map(const GPoint& size)
{
    PixelMap icon(0, 0, AbstractImage::RGB);
    if (GBitmapStretcher::LoadPixelMap(icon, kDefaultIcon))
        return PixelMapTools::Resize(icon, size.x, size.y, false);
    auto* map = new PixelMap(size.x, size.y, AbstractImage::RGB);
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x)
            map->set_rgb_direct(x, y, kDefaultIconColor);
    return map;
}

bool Contents::isTranslucent()
{
    return false;
}

void Contents::set_name(const char* name)
{
    m_name = name;
}

PlacingConditions Contents::getPlacingConditions()
{
    return PlacingConditions();
}

GString Contents::get_drop_command_name(DraggedObject&)
{
    return GString();
}

unsigned char Contents::valid_type(DraggedObject&)
{
    return 1;
}

bool Contents::add_object(const GObjectPlace&, PixelMap*)
{
    return true;
}

int Contents::nSamples()
{
    return 0;
}

void Contents::create_common_items() {}

// Asking resets the flag, so a second call without a new change gives 0. A picture set by
// set_representation_map is dropped here as well.
int Contents::was_changed()
{
    if (!m_changed)
        return 0;
    clear_representation_map();
    m_changed = 0;
    return 1;
}

void Contents::read(ipstream&)
{
    m_changed = 0;
}

bool Contents::can_accept_drop(const GMetaClass* dropped) const
{
    return CanContentsAcceptObject(getMetaClass(), dropped, true);
}

bool Contents::CanContentsAcceptObject(const GMetaClass* contents, const GMetaClass* dropped,
                                       bool conditional)
{
    for (const GMetaClass* m = contents; m && m->isKindOf(Contents::gMetaClass_);
         m = m->getBaseDerivedFrom())
    {
        const AcceptDropMeta* rules = AcceptDropMeta::Find(m);
        if (!rules)
            continue;
        switch (rules->can_accept(dropped, conditional))
        {
        case AcceptDropMeta::Refused:
            return false;
        case AcceptDropMeta::Accepted:
            return true;
        // No decision in this table: the next base class is asked.
        default:
            break;
        }
    }
    return false;
}

void Contents::GetCanAcceptDrop(const GMetaClass* dropped, GClassDictionary& classes,
                                bool conditional, bool nearestOnly)
{
    classes.empty();
    if (!dropped)
        return;
    Contents::gMetaClass_.getDerivedClasses(classes, true);
    // Runs backwards so that a removal does not shift the entries still to be tested.
    for (int i = classes.getCount() - 1; i >= 0; --i)
        if (!CanContentsAcceptObject(classes.at(i), dropped, conditional))
            classes.removeAt(i);
    if (nearestOnly)
        ExtractNearest(dropped, classes, conditional);
}

// One backward pass. With distances 1, 3, 2 the 2 is kept first, the 3 is removed as farther, and
// the 1 becomes the nearest and drops the 2 kept behind it. An equal distance matches neither
// branch and stays.
void Contents::ExtractNearest(const GMetaClass* dropped, GClassDictionary& classes,
                              bool conditional)
{
    unsigned nearest = UINT_MAX;
    for (int i = classes.getCount() - 1; i >= 0; --i)
    {
        const AcceptDropMeta* rules = AcceptDropMeta::Find(classes.at(i));
        const unsigned distance = rules ? rules->distance_to(dropped, conditional) : UINT_MAX;
        if (!rules || distance > nearest)
            classes.removeAt(i);
        else if (distance < nearest)
        {
            // Those behind were kept at a larger distance.
            nearest = distance;
            while (classes.getCount() > i + 1)
                classes.removeAt(classes.getCount() - 1);
        }
    }
}

ContentsList::~ContentsList()
{
    // Done here because virtual calls still reach this class's overrides; in the base destructor
    // they no longer would.
    shut_down();
}

int ContentsList::was_changed()
{
    bool any = false;
    for (long i = 0; i < getCount(); ++i)
        if (Contents* c = at(i); c && c->was_changed())
            any = true;
    if (!m_changed && !any)
        return 0;
    m_changed = false;
    return 1;
}

void ContentsList::v_at_insert(long i, void* item)
{
    // The base call goes first, so an insertion that throws leaves the flag as it was.
    TGCollection<Contents>::v_at_insert(i, item);
    m_changed = true;
}

void ContentsList::v_at_put(long i, void* item)
{
    TGCollection<Contents>::v_at_put(i, item);
    m_changed = true;
}

void ContentsList::v_at_remove(long i)
{
    TGCollection<Contents>::v_at_remove(i);
    m_changed = true;
}

void ContentsList::freeItem(void* item)
{
    TGCollection<Contents>::freeItem(item);
    m_changed = true;
}

void* ContentsList::read_item(ipstream& is)
{
    return ReadOwnedPointerOf<Contents>(is);
}

void ContentsList::read(ipstream& is)
{
    ContentsList incoming;
    incoming.GCollection::read(is);
    // Saved because freeing the old items in empty() can raise the flag, and reading is not to
    // count as a change.
    const bool changed = m_changed;
    empty();
    setDelta(incoming.getDelta());
    // The qualified call passes by this class's v_at_insert, which would raise the flag for each
    // item.
    for (long i = 0; i < incoming.getCount(); ++i)
        GCollection::v_at_insert(getCount(), incoming.at(i));
    // Both lists hold the same pointers at this point; incoming has to let go of them before its
    // destructor frees what it owns.
    incoming.remove_all();
    m_changed = changed;
}
