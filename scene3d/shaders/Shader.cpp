/*
 * Runs a material's tree of shaders over surface samples, with the scene-wide pre- and
 * post-process lists around it, and hands shaders the lights that reach a sample. Children are
 * walked from last to first, and as larger types sort to the front, smaller types shade first.
 * Renderers enter through ShaderRendererEvaluator, by single sample or by row, and both ways must
 * give the same colours. Illuminance, IlluminanceRow and SharedRowLights work on one cache in the
 * renderer's local storage. The scene-wide lists are plain globals that the renderers share.
 */
#include "scene3d/shaders/Shader.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "image/PixelMap.h"
#include "math/Math.h"
#include "render/SurfaceParameters.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/shaders/ShadingLight.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

G3D_IMPLEMENT_ANIMATABLE_META(Shader, GSortedCollection, &::GDefaultBuilder<Shader>)

namespace
{
// Files of earlier versions name shaders by these classes.
const GMetaClass gShaderCollectionAlias(Shader::gMetaClass_, "ShaderCollection");
const GMetaClass gMaterialAlias(Shader::gMetaClass_, "Material");

// The scene-wide lists, null while there are none. They are owned here: Replace destroys a list
// when another takes its place.
Shader* gPreprocess = nullptr;
Shader* gPostprocess = nullptr;
bool gOldSpecular = false;
std::atomic<int32_t> gNextSurfaceId{1};

// The counter is atomic, so materials made on several threads get different numbers. After
// 2147483647 is handed out the counter wraps to a negative value; the next call sees that, sets it
// to 2 and returns 1. Zero and negative numbers are not given out.
int32_t NewSurfaceId()
{
    // Positive 31-bit numbers; after 2^31 − 1 materials the count starts over.
    int32_t id = gNextSurfaceId.fetch_add(1);
    if (id <= 0)
    {
        gNextSurfaceId = 2;
        id = 1;
    }
    return id;
}

void Replace(Shader*& slot, Shader* shader)
{
    // Setting the list that is already there must do nothing, or it would be destroyed while still
    // in use.
    if (slot == shader)
        return;
    Shader* old = slot;
    // The slot changes before the old list is destroyed, so code run by that destruction already
    // finds the new one.
    slot = shader;
    if (old)
        GStreamable::destroy(old);
}

Shader*& ListFor(unsigned short type)
{
    // Types from 1 up to PreProcessShader go to the first list; type 0 and the larger types go to
    // the second.
    return (type >= 0x0001 && type <= Shader::PreProcessShader) ? gPreprocess : gPostprocess;
}
} // namespace

bool Shader::RecordedAs(ipstream& is, const char* name)
{
    // A stream may have no recorded class at hand; that counts as no match.
    const GMetaClass* m = is.getRecordedClass();
    return m && std::strcmp(m->getName(), name) == 0;
}

const char* const Shader::resource_type = "Shader";

Shader::Shader(unsigned short type, const char* label)
    : GSortedCollection(0, 4, true), m_type(type), m_label(label ? label : ""),
      m_surface_id(NewSurfaceId())
{
    Disable(0);
}

// A deep copy: the children are cloned, and the copy gets a surface id of its own and starts
// switched on even if the source was off.
Shader::Shader(const Shader& other)
    : GSortedCollection(0, 4, true), GAnimatableObject(other), m_type(other.m_type),
      m_label(other.m_label), m_surface_id(NewSurfaceId())
{
    Disable(0);
    for (long i = 0; i < other.getCount(); ++i)
    {
        Shader* child = other.at(i);
        // Inserting by position keeps the source's order and its null entries. Going through
        // v_insert could sort, or replace a child by a later one of the same type.
        GCollection::v_at_insert(getCount(),
                                 child ? static_cast<Shader*>(child->clone(true)) : nullptr);
    }
}

Shader::~Shader()
{
    // Must happen here: once a base class destructor runs, virtual calls no longer reach Shader's
    // own overrides, such as the one that destroys children.
    shut_down();
}

void Shader::set_label(const char* text)
{
    // A null or empty text gives the class name, so a label set here is empty only if that name
    // is.
    if (!text || !*text)
        m_label = getMetaClass()->getName();
    else
        m_label = text;
}

void Shader::copy_label(char* buffer) const
{
    // The constructor and a stream can leave the label empty; the class name then stands in for
    // it.
    const char* text = m_label.c_str();
    if (!*text)
        text = getMetaClass()->getName();
    std::strcpy(buffer, text);
}

Shader* Shader::search_by_name(const char* label) const
{
    // Looks at direct children only, last to first, so of two with one label the one that shades
    // earlier is found. The comparison is exact, and a null label finds nothing.
    for (long i = getCount() - 1; i >= 0; --i)
        if (Shader* s = at(i); s && label && std::strcmp(s->m_label.c_str(), label) == 0)
            return s;
    return nullptr;
}

Shader* Shader::search_by_type(unsigned short type) const
{
    for (long i = getCount() - 1; i >= 0; --i)
        if (Shader* s = at(i); s && s->m_type == type)
            return s;
    return nullptr;
}

void Shader::Disable(int disable)
{
    // The number is kept as given, while the renderer-side element gets a plain yes or no. Code
    // that sets m_disabled directly has to call DisableShadik itself, as read does.
    m_disabled = disable;
    DisableShadik(disable != 0);
}

void Shader::DisableShadik(bool) {}

// ---------------------------------------------------------------- the tree

int Shader::compare(const void* a, const void* b) const
{
    const auto* sa = static_cast<const Shader*>(a);
    const auto* sb = static_cast<const Shader*>(b);
    if (!sa || !sb)
        return sb ? 1 : 0;
    // The larger type comes first: comparing 0x1000 with 0x6000 gives 0x5000, above zero, so
    // 0x6000 stands in front. Walks from the last index down therefore meet types in rising order.
    // Both operands are 16 bits wide, so the difference fits an int.
    return int(sb->m_type) - int(sa->m_type);
}

long Shader::v_insert(void* item)
{
    auto* child = static_cast<Shader*>(item);
    // With duplicates allowed the child goes to the end without sorting. As walks start at the
    // end, the newest child then shades first.
    if (getDuplicates())
    {
        const long index = getCount();
        GCollection::v_at_insert(index, child);
        return index;
    }
    long index = 0;
    // Without duplicates a material holds one child of a type: inserting a second bump shader puts
    // it in the first one's place and destroys the first. When nothing matches, index is the place
    // that keeps the order.
    if (search(child, index))
    {
        Shader* old = at(index);
        // Inserting a child already present must not replace it, since the replacement would
        // destroy that same object.
        if (old == child)
            return index;
        // Displacement children, and pre-process children of the shared
        // type but of different classes, stay side by side.
        const bool sideBySide = child && (child->m_type == DisplacementShader ||
                                          (child->m_type == SharedPreProcessShader && old &&
                                           old->getMetaClass() != child->getMetaClass()));
        if (child && !sideBySide)
        {
            GCollection::v_at_put(index, child);
            if (old)
                GStreamable::destroy(old);
            return index;
        }
    }
    // Reached for a new type and for children that stay side by side; the latter go in at the
    // index of the match, ahead of it.
    GCollection::v_at_insert(index, child);
    return index;
}

void Shader::freeItem(void* item)
{
    if (item)
        GStreamable::destroy(static_cast<Shader*>(item));
}

bool Shader::doit(SurfaceLocalParameters& s, GRenderer& renderer)
{
    // The answer is true if at least one child says so. The child's call stands left of the ||
    // because a true done on the left would skip the remaining children.
    bool done = false;
    for (long i = getCount() - 1; i >= 0; --i)
    {
        Shader* child = at(i);
        // Displacement children are left out here as they move the position, not the colour;
        // apply_displacement_shaders runs them.
        if (!child || child->m_disabled || child->m_type == DisplacementShader)
            continue;
        done = child->doit(s, renderer) || done;
    }
    return done;
}

bool Shader::shades_samples_apart() const
{
    // A derived class may do anything in doit, so the answer given here for it is the cautious
    // one. A plain Shader is only the sum of its children, and an empty one answers true.
    if (!is_exactly<Shader>())
        return false;
    for (long i = getCount() - 1; i >= 0; --i)
    {
        const Shader* child = at(i);
        if (child && !child->m_disabled && child->m_type != DisplacementShader &&
            !child->shades_samples_apart())
            return false;
    }
    return true;
}

bool Shader::doit_answer() const
{
    // Tells what doit would return without shading anything, by the same walk and the same
    // skipping rules; the two must change together. A derived class counts as answering true, and
    // a plain list with no active child gives false.
    if (!is_exactly<Shader>())
        return true;
    bool done = false;
    for (long i = getCount() - 1; i >= 0; --i)
    {
        const Shader* child = at(i);
        if (child && !child->m_disabled && child->m_type != DisplacementShader)
            done = child->doit_answer() || done;
    }
    return done;
}

bool Shader::asks_lights() const
{
    // Errs towards yes: a derived class is taken to need the lights, and a plain list needs them
    // as soon as one active child does.
    if (!is_exactly<Shader>())
        return true;
    for (long i = getCount() - 1; i >= 0; --i)
    {
        const Shader* child = at(i);
        if (child && !child->m_disabled && child->m_type != DisplacementShader &&
            child->asks_lights())
            return true;
    }
    return false;
}

void Shader::children_row(SurfaceLocalParameters* const* samples, long count, GRenderer& renderer)
{
    // Each child shades the whole row before the next child starts. This equals doit for sample
    // after sample only if shades_samples_apart holds, which callers must have checked.
    for (long i = getCount() - 1; i >= 0; --i)
    {
        Shader* child = at(i);
        if (!child || child->m_disabled || child->m_type == DisplacementShader)
            continue;
        child->doit_row(samples, count, renderer);
    }
}

void Shader::doit_row(SurfaceLocalParameters* const* samples, long count, GRenderer& renderer)
{
    // A derived class that has no row version of its own ends in the loop below, where its doit
    // gets the samples one at a time.
    if (is_exactly<Shader>() && shades_samples_apart())
    {
        children_row(samples, count, renderer);
        return;
    }
    for (long i = 0; i < count; ++i)
        doit(*samples[i], renderer);
}

void Shader::apply(SurfaceLocalParameters& s, GRenderer& renderer, bool with_globals)
{
    // When the scene-wide list is itself the shader being applied, the test against this keeps it
    // from running twice.
    if (with_globals && gPreprocess && gPreprocess != this)
        gPreprocess->doit(s, renderer);
    doit(s, renderer);
    if (with_globals && gPostprocess && gPostprocess != this)
        gPostprocess->doit(s, renderer);
}

void Shader::apply_row(SurfaceLocalParameters* const* samples, long count, GRenderer& renderer,
                       bool with_globals)
{
    // Reduced to null here when not wanted or when it is this shader itself, so the branches below
    // need only test the pointer.
    Shader* const pre = with_globals && gPreprocess != this ? gPreprocess : nullptr;
    Shader* const post = with_globals && gPostprocess != this ? gPostprocess : nullptr;
    // A material of a few shaders alone: its row's shaders found and asked
    // in one walk.
    constexpr long kWalked = 8;
    // At most eight children can enter walked, one slot each, so the array cannot overflow.
    if (!pre && !post && is_exactly<Shader>() && getCount() <= kWalked)
    {
        Shader* walked[kWalked];
        long shaders = 0;
        bool apart = true;
        for (long i = getCount() - 1; apart && i >= 0; --i)
        {
            Shader* child = at(i);
            if (!child || child->m_disabled || child->m_type == DisplacementShader)
                continue;
            // A child that does not shade samples apart ends the walk. Nothing has been shaded
            // yet, so the general paths below can start afresh.
            apart = child->shades_samples_apart();
            walked[shaders++] = child;
        }
        if (apart)
        {
            for (long k = 0; k < shaders; ++k)
                walked[k]->doit_row(samples, count, renderer);
            return;
        }
    }
    // Shader by shader when no sample's shading reads what another's
    // changes: the same colours as sample by sample.
    if ((!pre || pre->shades_samples_apart()) && shades_samples_apart() &&
        (!post || post->shades_samples_apart()))
    {
        for (Shader* list : {pre, static_cast<Shader*>(this), post})
            if (list)
            {
                // shades_samples_apart has just been asked for this list, and doit_row would walk
                // the children to ask it again.
                if (list->is_exactly<Shader>())
                    list->children_row(samples, count, renderer);
                else
                    list->doit_row(samples, count, renderer);
            }
        return;
    }
    // The careful order: a sample passes through all its shaders before the next sample begins, so
    // a shader may read what an earlier sample left behind.
    for (long i = 0; i < count; ++i)
    {
        SurfaceLocalParameters& s = *samples[i];
        if (pre)
            pre->doit(s, renderer);
        doit(s, renderer);
        if (post)
            post->doit(s, renderer);
    }
}

// Goes to all children, switched off or displacing ones included, so a child must not take the
// call as a sign that it will shade.
void Shader::prepare_to_draw(G3D_Object* object, GRenderer& renderer)
{
    for (long i = getCount() - 1; i >= 0; --i)
        if (Shader* s = at(i))
            s->prepare_to_draw(object, renderer);
}

// The counterpart of prepare_to_draw, with the same children in the same order, not the reverse.
void Shader::relax_after_draw(G3D_Object* object, GRenderer& renderer)
{
    for (long i = getCount() - 1; i >= 0; --i)
        if (Shader* s = at(i))
            s->relax_after_draw(object, renderer);
}

void Shader::attaching_to_object(G3D_Object* object, bool attach)
{
    for (long i = getCount() - 1; i >= 0; --i)
        if (Shader* s = at(i))
            s->attaching_to_object(object, attach);
}

// Keeps the order in which apply runs the three: pre-process list, own tree, post-process list.
// There is no test against this here, unlike in apply.
void Shader::prepare_to_draw_with_globals(G3D_Object* object, GRenderer& renderer)
{
    if (gPreprocess)
        gPreprocess->prepare_to_draw(object, renderer);
    prepare_to_draw(object, renderer);
    if (gPostprocess)
        gPostprocess->prepare_to_draw(object, renderer);
}

void Shader::relax_after_draw_with_globals(G3D_Object* object, GRenderer& renderer)
{
    if (gPreprocess)
        gPreprocess->relax_after_draw(object, renderer);
    relax_after_draw(object, renderer);
    if (gPostprocess)
        gPostprocess->relax_after_draw(object, renderer);
}

bool Shader::subdivide_polygon(const GRenderablePolygon& poly, GRenderablePolygonArray& out,
                               GRenderer& renderer, GBox& bounds)
{
    bool done = false;
    // Each child that is switched on gets the polygon, even after another has already reported a
    // subdivision; the results go to the shared out and bounds.
    for (long i = getCount() - 1; i >= 0; --i)
        if (Shader* s = at(i); s && !s->m_disabled)
            done = s->subdivide_polygon(poly, out, renderer, bounds) || done;
    return done;
}

Shader* Shader::select_material(GRenderer& renderer, const SurfaceLocalParameters& s)
{
    // A child with no choice to make returns itself, as this method does at its end, and that
    // counts as no answer. The first child to name another material wins; if none does, this
    // shader is the material.
    for (long i = getCount() - 1; i >= 0; --i)
        if (Shader* child = at(i))
            if (Shader* m = child->select_material(renderer, s); m && m != child)
                return m;
    return this;
}

bool Shader::apply_displacement_shaders(SurfaceLocalParameters& s, GRenderer& renderer) const
{
    bool done = false;
    for (long i = getCount() - 1; i >= 0; --i)
    {
        Shader* child = at(i);
        if (!child)
            continue;
        // A displacement child is run through its own doit. Other children are searched for
        // displacement shaders deeper in the tree. The switch m_disabled is not looked at, which
        // matches disable_itself leaving displacement shaders as they are.
        if (child->m_type == DisplacementShader)
        {
            child->doit(s, renderer);
            done = true;
        }
        else if (child->apply_displacement_shaders(s, renderer))
            done = true;
    }
    return done;
}

bool Shader::displacement_shaders_exist() const
{
    // The direct children are tested first, so a displacement shader at this level is found
    // without descending into the tree.
    for (long i = 0; i < getCount(); ++i)
        if (Shader* s = at(i); s && s->m_type == DisplacementShader)
            return true;
    for (long i = 0; i < getCount(); ++i)
        if (Shader* s = at(i); s && s->displacement_shaders_exist())
            return true;
    return false;
}

bool Shader::isTranslucent()
{
    for (long i = 0; i < getCount(); ++i)
        if (Shader* s = at(i); s && s->isTranslucent())
            return true;
    return false;
}

void Shader::disable_itself(bool disable, bool force)
{
    // Only leaves are switched, since a parent that is off would hide its whole branch.
    // Translucent leaves keep their state unless force is set, and displacement shaders keep
    // theirs in either case.
    if (getCount() == 0 && m_type != DisplacementShader && (force || !isTranslucent()))
        Disable(disable ? 1 : 0);
    for (long i = 0; i < getCount(); ++i)
        if (Shader* s = at(i))
            s->disable_itself(disable, force);
}

bool Shader::notifyShadik(bool flag)
{
    // Stops at the first child that answers true, so children after it do not hear of the flag.
    for (long i = 0; i < getCount(); ++i)
        if (Shader* s = at(i); s && s->notifyShadik(flag))
            return true;
    return false;
}

// ---------------------------------------------------------------- scene-wide lists

Shader* Shader::GetPreprocessShaders()
{
    return gPreprocess;
}

Shader* Shader::GetPostprocessShaders()
{
    return gPostprocess;
}

// Takes over the given list and destroys the one before it; null leaves the scene without a list.
// The new list is in its slot before its elements are switched.
void Shader::SetPreprocessShaders(Shader* shader)
{
    Replace(gPreprocess, shader);
    SwitchElementsOfSceneList(shader);
}

void Shader::SetPostprocessShaders(Shader* shader)
{
    Replace(gPostprocess, shader);
    SwitchElementsOfSceneList(shader);
}

void Shader::SwitchElementsOfSceneList(Shader* list)
{
    // As InsertGlobalShader does for one shader: the renderer-side elements
    // follow the shaders' switches once they are the scene's.
    for (long i = 0; list && i < list->getCount(); ++i)
        if (Shader* s = list->at(i))
            s->DisableShadik(s->m_disabled != 0);
}

// Returns the shader's index in its list, or -1 for null. The list owns the shader from here on.
long Shader::InsertGlobalShader(Shader* shader)
{
    if (!shader)
        return -1;
    Shader*& list = ListFor(shader->m_type);
    if (!list)
    {
        // The list is made on demand and allows duplicates, so that several shaders of one type
        // can serve the scene together.
        list = new Shader(MaterialShader);
        list->setDuplicates(true);
    }
    const long index = list->getCount();
    // Appended by the plain collection's method; v_insert of Shader has rules of its own about
    // order and replacement. Walks start from the end, so the shader added last runs first.
    list->GCollection::v_at_insert(index, shader);
    // Switched once it is the scene's, so its element may join the scene.
    shader->DisableShadik(shader->m_disabled != 0);
    return index;
}

bool Shader::IsGlobalShader(const Shader* shader)
{
    if (!shader)
        return false;
    for (const Shader* list : {gPreprocess, gPostprocess})
        if (list && list->GCollection::v_index_of(shader) >= 0)
            return true;
    return false;
}

void Shader::RemoveGlobalShader(Shader* shader)
{
    if (!shader)
        return;
    // The renderer-side element is switched off while the shader still belongs to the scene. The
    // shader is then taken out but not destroyed, so it is the caller's again.
    shader->DisableShadik(true);
    // The list is chosen by the type of the moment; a shader whose type was moved to the other
    // side since its insertion would be looked for in the wrong list.
    if (Shader* list = ListFor(shader->m_type))
    {
        const long i = list->GCollection::v_index_of(shader);
        if (i >= 0)
            list->GCollection::v_at_remove(i);
    }
}

// ---------------------------------------------------------------- persistence

void* Shader::read_item(ipstream& is)
{
    // Children are shaders: a record of anything else is damaged.
    const long start = is.tellg();
    // A null child takes one byte in the stream. A null result after more than one byte means that
    // an object was there but was no shader. If the start position is unknown, below zero, the
    // test is left out.
    Shader* child = is.readOwnedPointer<Shader>();
    if (!child && start >= 0 && is.tellg() - start > 1)
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    return child;
}

void Shader::write(opstream& os)
{
    // The version comes first and the children before the shader's own fields; read depends on
    // this order.
    os.writeByte(4);
    GSortedCollection::write(os);
    os.writeWord(m_type);
    os << m_label;
    os.writeDWord(uint32_t(m_disabled));
}

void Shader::set_type_from_kind(uint8_t kind)
{
    // Very old records hold a kind with one bit set instead of a type. An unknown kind leaves the
    // type as it was.
    switch (kind)
    {
    case 1:
        m_type = PreProcessShader;
        break;
    case 2:
        m_type = MappingShader;
        break;
    case 4:
        m_type = BumpingShader;
        break;
    case 8:
        m_type = PhotometricShader;
        break;
    case 16:
        m_type = PostProcessShader;
        break;
    default:
        break;
    }
}

void Shader::read_as_old_shader(ipstream& is)
{
    // A first byte other than zero announces a 16-bit type; zero announces the older kind byte.
    if (is.readByte() != 0)
        m_type = is.readWord();
    else
        set_type_from_kind(is.readByte());
    is >> m_label;
}

void Shader::read(ipstream& is)
{
    // The two old classes have no version byte at the front, so they must be recognised by their
    // recorded name before anything is read.
    if (RecordedAs(is, "ShaderCollection") || RecordedAs(is, "Material"))
    {
        const bool material = RecordedAs(is, "Material");
        if (material)
            read_as_old_shader(is);
        GSortedCollection::read(is);
        // Drops null entries from the children just read.
        pack();
        // An old material ends with one more byte, which is read past so that the stream stands at
        // the next record.
        if (material)
            is.readByte();
        is.check();
        return;
    }
    // Version 0 has a kind byte and the label, version 1 a 16-bit type instead of the kind,
    // version 2 adds the children in front and version 3 the switch at the end. Version 4 is read
    // like 3.
    const uint8_t v = is.readByte();
    if (v >= 2)
        GSortedCollection::read(is);
    if (v >= 1)
        m_type = is.readWord();
    else
        set_type_from_kind(is.readByte());
    is >> m_label;
    if (v >= 3)
        m_disabled = int32_t(is.readDWord());
    is.check();
    // The switch was read straight into m_disabled, so the renderer-side element is brought into
    // line here, once the stream has proved sound.
    DisableShadik(m_disabled != 0);
}

// ---------------------------------------------------------------- lighting

/// The lights of a row shared by SharedRowLights, and the part of the row
/// whose IlluminanceRow takes them.
struct RowShare
{
    // Stored light after light: the value of light j at sample i is at j · count + i.
    std::vector<Vector3D> directions;
    std::vector<GFColor> colors;
    long count = 0;
    int lights = 0;
    // Both pointers are borrowed from the caller of use. The part is recognised by its address and
    // its count, and index gives for each of its samples the place in the shared row.
    SurfaceLocalParameters* const* part = nullptr;
    const long* index = nullptr;
    long partCount = 0;
};

// Keeps the lights of one position, so that several shaders asking at one sample cause one
// computation per light. An entry counts only while the position and the light epoch match and its
// computed flag is set. There is one cache per renderer, so threads with their own renderers need
// no lock.
struct Cache : GRendererLocalStorageItem
{
    struct Entry
    {
        Vector3D direction;
        GFColor color;
        const ShadingLight* light = nullptr;
        bool computed = false;
    };
    Shader* owner = nullptr;
    // Starts at huge coordinates so that a first sample does not match by chance.
    Vector3D position{1.7014117331926443e+38, 1.7014117331926443e+38, 1.7014117331926443e+38};
    Vector3D normal;
    uint64_t epoch = 0;
    const ::type_info& getTypeInfo_() const override { return gTypeInfo_; }
    static const ::type_info gTypeInfo_;
    std::vector<Entry> entries;
    // A row's lights, kept between rows so that rows allocate nothing.
    std::vector<Vector3D> rowPoints, rowNormals, askPoints, askNormals, rowDirections;
    std::vector<GFColor> rowColors;
    std::vector<GFColor> askColors;
    std::vector<Vector3D> askDirections;
    std::vector<long> asked;
    std::vector<int> rowLights;
    std::vector<unsigned char> rowReuses;
    // The shared rows in effect, the last made last; kept for the next.
    std::vector<std::unique_ptr<RowShare>> shares;
    // How many of the shares are in effect. The vector can be longer, since ended shares stay for
    // their storage.
    size_t sharing = 0;
};

const ::type_info Cache::gTypeInfo_("IlluminanceCache");

namespace
{
const GRenderer::LocalStorageIndex gCacheIndex;
}

namespace
{
Cache& CacheOf(GRenderer& r)
{
    // The storage slot hands back a base pointer; comparing the address of the type tag proves
    // that the item is a Cache before the cast. With no item, or one of another type, a new cache
    // is put in the slot.
    GRendererLocalStorageItem* item = gCacheIndex.get(r);
    auto* cache =
        item && &item->getTypeInfo_() == &Cache::gTypeInfo_ ? static_cast<Cache*>(item) : nullptr;
    if (!cache)
    {
        cache = new Cache;
        gCacheIndex.set(r, cache);
    }
    return *cache;
}

/// The normal the lights' shadow tests take at a sample (world coordinates).
Vector3D LightingNormal(const SurfaceLocalParameters& s, const GTransformation& world)
{
    // A geometric normal shorter than 1e-6 counts as not set, and the shading normal, brought to
    // world coordinates, is taken instead.
    return s.geometric_normal.sqlength() >= 1e-12 ? s.geometric_normal
                                                  : world.normalToTransformedCS(s.normal);
}

/// At least `n` elements, growing only: a row's buffers keep their storage.
template <class T> T* AtLeast(std::vector<T>& v, size_t n)
{
    // Growing can move the storage, so a pointer from an earlier call holds only until a larger
    // request for the same vector.
    if (v.size() < n)
        v.resize(n);
    return v.data();
}

/// A row of n samples lit by the cache's row lights when each of them gives
/// every point the same (ShadingLight::same_everywhere) and the first
/// sample does not take the cache's lights: each sample then gets those,
/// whichever asks, the first asks, and the cache is left as the loop of
/// IlluminanceRow leaves it (only the last position and normal are made).
/// Each light's one direction and colour go to the row's buffers in turn.
/// False, with the cache's lights unchanged, otherwise.
bool SameEverywhereRow(Cache& cache, SurfaceLocalParameters* const* samples, size_t n, GRenderer& r,
                       uint64_t epoch)
{
    const GTransformation& world = r.fromLocalToWorld();
    const std::vector<ShadingLight*>& list = ShadingLight::gList;
    const size_t lights = list.size();
    const Vector3D first = world.pointToTransformedCS(samples[0]->position);
    // The cache already holds the lights of the first point; the general path in IlluminanceRow
    // reuses them.
    if (lights <= cache.entries.size() && first == cache.position && cache.epoch == epoch)
        return false;
    const size_t shining = cache.rowLights.size();
    Vector3D* const directions = AtLeast(cache.rowDirections, shining);
    GFColor* const colors = AtLeast(cache.rowColors, shining);
    // Giving up half way is harmless: only the row buffers have been written, and the general path
    // fills them anew.
    for (size_t j = 0; j < shining; ++j)
        if (!list[size_t(cache.rowLights[j])]->same_everywhere(r, directions[j], colors[j]))
            return false;
    if (lights > cache.entries.size())
        cache.entries.assign(lights, Cache::Entry());
    // Entries of lights that do not shine here belong to an older position, so all are marked
    // stale before the shining ones are filled.
    for (Cache::Entry& e : cache.entries)
        e.computed = false;
    cache.owner = nullptr;
    for (size_t j = 0; j < shining; ++j)
    {
        Cache::Entry& e = cache.entries[size_t(cache.rowLights[j])];
        e.direction = directions[j];
        e.color = colors[j];
        e.light = list[size_t(cache.rowLights[j])];
        e.computed = true;
    }
    cache.position = n > 1 ? world.pointToTransformedCS(samples[n - 1]->position) : first;
    cache.normal = LightingNormal(*samples[n - 1], world);
    cache.epoch = epoch;
    return true;
}
} // namespace

// Walks the visible lights at one sample, from the last in the list to the first. The constructor
// decides whether the cache still fits, then steps to the first light; with no visible light the
// index ends below zero and the loop does not start.
Illuminance::Illuminance(const SurfaceLocalParameters& s, GRenderer& r, Shader* owner)
    : index(0), renderer(r)
{
    Cache* cache = &CacheOf(r);
    m_cache = cache;
    const GTransformation& world = r.fromLocalToWorld();
    cache->normal = LightingNormal(s, world);
    const Vector3D p = world.pointToTransformedCS(s.position);
    const size_t count = ShadingLight::gList.size();
    if (count > cache->entries.size())
    {
        cache->entries.assign(count, Cache::Entry());
        cache->owner = owner;
        cache->position = p;
    }
    else if ((owner && owner != cache->owner) || p != cache->position ||
             cache->epoch != ShadingLight::Epoch())
    {
        // Clearing the flags is enough, as the entries are filled again when a light is asked for.
        // A null owner does not by itself make the cache stale, so diffuse and phong at one sample
        // share the lights.
        for (Cache::Entry& e : cache->entries)
            e.computed = false;
        cache->owner = owner;
        cache->position = p;
    }
    cache->epoch = ShadingLight::Epoch();
    // Starts one past the end. With three lights index is 3, and the step below tries 2, then 1,
    // then 0.
    index = int(count);
    ++*this;
}

Illuminance& Illuminance::operator++()
{
    const std::vector<ShadingLight*>& lights = ShadingLight::gList;
    // The list may have become shorter since the last step; the index is brought back before it is
    // used.
    if (index > int(lights.size()))
        index = int(lights.size());
    do
        --index;
    while (index >= 0 && !lights[size_t(index)]->isVisible(renderer));
    if (index < 0)
        return *this;
    ShadingLight* light = lights[size_t(index)];
    Cache::Entry& e = m_cache->entries[size_t(index)];
    // The pointer is compared too, because another light may stand at this index since the entry
    // was filled.
    if (!e.computed || e.light != light)
    {
        // The direction is kept as the light gives it, not normalised; diffuse and phong divide by
        // its length.
        e.direction = light->direction_to_light(m_cache->position);
        e.color = light->get_intensity(renderer, m_cache->position, m_cache->normal);
        e.light = light;
        e.computed = true;
    }
    direction = e.direction;
    color = e.color;
    return *this;
}

// Finds the lights of a whole row, trying three ways in turn: copy from a shared row, take one
// value per light for the whole row, or ask each light about the points that need it. The results
// lie in the cache's buffers, so the next row made on the same renderer overwrites them.
IlluminanceRow::IlluminanceRow(SurfaceLocalParameters* const* samples, long count, GRenderer& r)
    : m_count(count > 0 ? count : 0), m_stride(size_t(m_count))
{
    Cache& cache = CacheOf(r);
    const GTransformation& world = r.fromLocalToWorld();
    const std::vector<ShadingLight*>& list = ShadingLight::gList;
    const size_t lights = list.size();
    const uint64_t epoch = ShadingLight::Epoch();
    const size_t n = size_t(m_count);
    if (n == 0)
        return;
    if (cache.sharing > 0)
    {
        // Only the share made last is looked at; an outer one waits until the inner one ends.
        const RowShare& share = *cache.shares[cache.sharing - 1];
        if (share.part == samples && share.partCount == m_count)
        {
            // Copies of the shared row's samples: its lights, asked already.
            m_lights = share.lights;
            Vector3D* const directions = AtLeast(cache.rowDirections, size_t(m_lights) * n);
            GFColor* const colors = AtLeast(cache.rowColors, size_t(m_lights) * n);
            for (int j = 0; j < m_lights; ++j)
            {
                // For a part of 4 samples from a shared row of 16, sample k of light 1 is read at
                // 16 + index[k] and written at 4 + k.
                const size_t from = size_t(j) * size_t(share.count), to = size_t(j) * n;
                for (size_t k = 0; k < n; ++k)
                {
                    directions[to + k] = share.directions[from + size_t(share.index[k])];
                    colors[to + k] = share.colors[from + size_t(share.index[k])];
                }
            }
            m_directions = directions;
            m_colors = colors;
            return;
        }
    }
    cache.rowLights.clear();
    // From the last light to the first, the order in which Illuminance visits them, so that sums
    // in floating point come out alike.
    for (size_t k = lights; k-- > 0;)
        if (list[k]->isVisible(r))
            cache.rowLights.push_back(int(k));
    m_lights = int(cache.rowLights.size());
    if (SameEverywhereRow(cache, samples, n, r, epoch))
    {
        m_same = true;
        // One direction and one colour per light are stored; with step 0 all samples read the same
        // place.
        m_stride = 1;
        m_step = 0;
        m_directions = cache.rowDirections.data();
        m_colors = cache.rowColors.data();
        return;
    }
    Vector3D* const points = AtLeast(cache.rowPoints, n);
    Vector3D* const normals = AtLeast(cache.rowNormals, n);
    unsigned char* const reuses = AtLeast(cache.rowReuses, n);
    // A sample at the position of the one before takes its lights, as the
    // cache of one position would give them; the first compares with the
    // cache.
    bool fresh = false, reused = false;
    for (size_t i = 0; i < n; ++i)
    {
        const SurfaceLocalParameters& s = *samples[i];
        normals[i] = LightingNormal(s, world);
        points[i] = world.pointToTransformedCS(s.position);
        // For positions A, A, B with the cache elsewhere, the flags become 0, 1, 0: the light is
        // asked about the first and third sample, and the second copies the first.
        const bool reuse = i > 0 ? points[i] == points[i - 1]
                                 : lights <= cache.entries.size() && points[0] == cache.position &&
                                       cache.epoch == epoch;
        reuses[i] = reuse ? 1 : 0;
        fresh = fresh || !reuse;
        reused = reused || reuse;
    }
    Vector3D* const allDirections = AtLeast(cache.rowDirections, size_t(m_lights) * n);
    GFColor* const allColors = AtLeast(cache.rowColors, size_t(m_lights) * n);
    if (lights > cache.entries.size())
        cache.entries.assign(lights, Cache::Entry());
    for (int j = 0; j < m_lights; ++j)
    {
        const int k = cache.rowLights[size_t(j)];
        ShadingLight* light = list[size_t(k)];
        const Cache::Entry& kept = cache.entries[size_t(k)];
        Vector3D* directions = allDirections + size_t(j) * n;
        GFColor* colors = allColors + size_t(j) * n;
        if (!reused)
        {
            // Every sample asks: the light is asked about the row at once.
            light->directions_to_light(points, long(n), directions);
            light->get_intensities(r, points, normals, long(n), colors);
            continue;
        }
        // The samples this light is asked about, all at once.
        long* const asked = AtLeast(cache.asked, n);
        Vector3D* const askPoints = AtLeast(cache.askPoints, n);
        Vector3D* const askNormals = AtLeast(cache.askNormals, n);
        long asks = 0;
        // A first sample that matches the cache still needs asking if this light has no valid
        // entry there, for instance because nothing has asked for it at that position.
        for (size_t i = 0; i < n; ++i)
            if (!reuses[i] || (i == 0 && !(kept.computed && kept.light == light)))
            {
                asked[asks] = long(i);
                askPoints[asks] = points[i];
                askNormals[asks] = normals[i];
                ++asks;
            }
        Vector3D* const askDirections = AtLeast(cache.askDirections, n);
        GFColor* const askColors = AtLeast(cache.askColors, n);
        light->directions_to_light(askPoints, asks, askDirections);
        light->get_intensities(r, askPoints, askNormals, asks, askColors);
        // The asked indices rise, so one cursor pairs the answers with their samples. Going
        // upwards also means that the sample before is already filled when it is copied.
        long next = 0;
        for (size_t i = 0; i < n; ++i)
            if (next < asks && asked[next] == long(i))
            {
                directions[i] = askDirections[next];
                colors[i] = askColors[next];
                ++next;
            }
            else if (i > 0)
            {
                directions[i] = directions[i - 1];
                colors[i] = colors[i - 1];
            }
            else
            {
                directions[0] = kept.direction;
                colors[0] = kept.color;
            }
    }
    // The cache as the last sample's Illuminance leaves it.
    if (fresh)
    {
        for (Cache::Entry& e : cache.entries)
            e.computed = false;
        cache.owner = nullptr;
    }
    for (int j = 0; j < m_lights; ++j)
    {
        Cache::Entry& e = cache.entries[size_t(cache.rowLights[size_t(j)])];
        // In each light's block of n values the last sample is at n - 1.
        e.direction = allDirections[size_t(j) * n + n - 1];
        e.color = allColors[size_t(j) * n + n - 1];
        e.light = list[size_t(cache.rowLights[size_t(j)])];
        e.computed = true;
    }
    cache.position = points[n - 1];
    cache.normal = normals[n - 1];
    cache.epoch = epoch;
    m_directions = allDirections;
    m_colors = allColors;
}

namespace
{
RowShare& NextShare(Cache& cache)
{
    // Shares are held by pointer, so growing the vector does not move a RowShare that a living
    // SharedRowLights refers to.
    if (cache.shares.size() <= cache.sharing)
        cache.shares.push_back(std::make_unique<RowShare>());
    return *cache.shares[cache.sharing];
}
} // namespace

// Asks the lights once for a row, so that rows made of copies of its samples can take the answers
// by index. The values are copied out of the cache's buffers because the next row would overwrite
// them.
SharedRowLights::SharedRowLights(SurfaceLocalParameters* const* samples, long count, GRenderer& r)
    : m_cache(CacheOf(r)), m_share(NextShare(m_cache))
{
    const IlluminanceRow row(samples, count, r);
    m_share.count = count > 0 ? count : 0;
    m_share.lights = row.lights();
    const size_t n = size_t(m_share.count);
    m_share.directions.resize(size_t(m_share.lights) * n);
    m_share.colors.resize(size_t(m_share.lights) * n);
    for (int j = 0; j < m_share.lights; ++j)
        for (size_t i = 0; i < n; ++i)
        {
            m_share.directions[size_t(j) * n + i] = row.direction(j, long(i));
            m_share.colors[size_t(j) * n + i] = row.color(j, long(i));
        }
    // No part matches until use names one; a part left from an earlier use of this storage must
    // not be found.
    m_share.part = nullptr;
    m_share.partCount = 0;
    // Counted last, so the share is not visible to rows while it is being filled, nor if filling
    // it throws.
    ++m_cache.sharing;
}

SharedRowLights::~SharedRowLights()
{
    // Takes away the share made last, so these objects must end in the reverse order of their
    // making, as locals in nested scopes do.
    --m_cache.sharing;
}

void SharedRowLights::use(SurfaceLocalParameters* const* part, const long* index, long count)
{
    // The array and the indices are not copied: they must stay alive and unchanged until the next
    // use or the end of this object. A null part switches the sharing off.
    m_share.part = part;
    m_share.index = index;
    m_share.partCount = part ? count : 0;
}

namespace
{
Vector3D WorldNormal(const SurfaceLocalParameters& s, GRenderer& r)
{
    return r.fromLocalToWorld().normalToTransformedCS(s.normal).normalized();
}

void AddScaled(GFColor& sum, const GFColor& c, double k)
{
    sum.red += float(c.red * k);
    sum.green += float(c.green * k);
    sum.blue += float(c.blue * k);
}
} // namespace

// Sums the light falling on the sample by the cosine between normal and light; the surface's own
// colour is not applied here.
GFColor Shader::diffuse(SurfaceLocalParameters& s, GRenderer& renderer)
{
    GFColor sum;
    const Vector3D n = WorldNormal(s, renderer);
    // The sign of the surface id tells which side of the surface is seen: negative means the back.
    const bool front = s.output.surface_id >= 0;
    for (Illuminance light(s, renderer, nullptr); light; ++light)
    {
        const double len = std::sqrt(light.direction.sqlength());
        // A direction of length zero would lead to a division by zero below.
        if (len == 0.0)
            continue;
        const double b = light.direction & n;
        // A light on the seen side counts in full. One behind shines through by the missing
        // opacity: with opacity 0.75 and the light straight behind, a quarter of its colour is
        // added.
        if ((b >= 0) == front)
            AddScaled(sum, light.color, std::fabs(b) / len);
        else
            AddScaled(sum, light.color, std::fabs(b) * (1.0 - s.output.opacity) / len);
    }
    return sum;
}

GFColor Shader::phong(SurfaceLocalParameters& s, GRenderer& renderer, float exponent)
{
    GFColor sum;
    const Vector3D n = WorldNormal(s, renderer);
    const Vector3D v = renderer.fromLocalToWorld().dirToTransformedCS(s.eye_direction).normalized();
    // The mirrored light direction is 2(l·n)n - l. Its product with v is (l·n) · 2(n·v) - l·v, so
    // the factor 2(n·v) is the same for all lights and is worked out once.
    const double k = 2.0 * (n & v);
    const bool front = s.output.surface_id >= 0;
    for (Illuminance light(s, renderer, nullptr); light; ++light)
    {
        const double len = std::sqrt(light.direction.sqlength());
        if (len == 0.0)
            continue;
        const Vector3D l = light.direction / len;
        const double c = l & n;
        // Highlights come from lights on the seen side only; unlike diffuse, nothing shines
        // through.
        if ((c >= 0) != front)
            continue;
        const double r = c * k - (l & v);
        if (r > 0)
        {
            // Fades the highlight in where light grazes the surface, to avoid a hard edge. The
            // ramp is full from |c| = 0.15; at |c| = 0.075, g is 0.5 and the factor 0.25 · (3 - 1)
            // = 0.5.
            const double g = std::clamp(std::fabs(c) * 6.666666666666667, 0.0, 1.0);
            AddScaled(sum, light.color, g * g * (3 - 2 * g) * Power(r, exponent));
        }
    }
    return sum;
}

GFColor Shader::specular(SurfaceLocalParameters& s, GRenderer& renderer, float roughness)
{
    // Zero roughness has no finite exponent and gives no highlight. Otherwise a smaller roughness
    // gives a tighter one: 0.05 becomes exponent 20.
    if (roughness == 0.0f)
        return GFColor();
    return phong(s, renderer, 1.0f / roughness);
}

bool Shader::getOldSpecular()
{
    return gOldSpecular;
}

void Shader::setOldSpecular(bool on)
{
    gOldSpecular = on;
}

// ---------------------------------------------------------------- preview

namespace
{
/// The white parallel light of the previews, shining from (-2, -2, -2)
/// towards the origin, without shadows; switched on while it lives.
class PreviewLight final : public ShadingLight
{
public:
    PreviewLight()
    {
        // Being in the list of lights is what makes it shine, so its lifetime must cover the
        // shading; the destructor takes it out again.
        insert(this);
        Changed();
    }
    ~PreviewLight() override
    {
        remove(this);
        Changed();
    }
    bool isVisible() const override { return true; }
    bool isVisible(GRenderer&) const override { return true; }
    // Ignored, so that switching all lights off does not reach this one.
    void set_visibility(unsigned char) override {}
    Vector3D direction_to_light(const Vector3D&) const override { return Vector3D(-2, -2, -2); }
    GFColor get_intensity(GRenderer&, const Vector3D&, const Vector3D&) override
    {
        return GFColor(1, 1, 1);
    }
    void prepare_to_draw_object(G3D_Object*, GRenderer&) override {}
};
} // namespace

// Draws a sphere of radius c by following one ray per pixel. The material alone is applied,
// without the scene-wide lists, and the scene's lights are off meanwhile.
void Shader::represent(PixelMap& picture, float c)
{
    ShadingLight::SetAllVisibility(false);
    {
        // The inner block ends the preview light before the other lights are switched on again.
        PreviewLight light;
        struct PreviewRenderer : GRenderer
        {
        } renderer;
        SurfaceLocalParameters s;
        const int w = picture.get_width();
        const int h = picture.get_height();
        // Half the shorter side, so the sphere's radius spans it: in a picture of 101 by 61, half
        // is 30 and pixel x = 80 lies at c. A side of one pixel gives 0, and the loop then draws
        // nothing.
        const double half = std::min(w - 1, h - 1) / 2.0;
        const Vector3D D = renderer.getDir();
        for (int y = h - 2; y >= 0 && half > 0; --y)
            for (int x = w - 2; x >= 0; --x)
            {
                const Vector3D O(c * (x - (w - 1) / 2.0) / half, c * (y - (h - 1) / 2.0) / half,
                                 -1.0 - c);
                const double u = O & D;
                // The discriminant of the ray and sphere equation for a direction of length one;
                // below zero the ray misses and the pixel keeps its colour.
                const double q = u * u + double(c) * c - O.sqlength();
                if (q < 0)
                    continue;
                // The smaller root is the nearer hit, on the side facing the eye.
                const Vector3D P = O + (-u - std::sqrt(q)) * D;
                const Vector3D N = P.normalized();
                // The clamps here and below keep rounding from pushing the argument past ±1, where
                // acos gives NaN.
                const double theta = std::acos(std::clamp(N.x, -1.0, 1.0));
                const double st = std::sin(theta);
                // At theta = 0 the sine is zero and N.y / st undefined, so the angle is set to 0
                // there.
                const double phi =
                    theta == 0.0 ? 0.0 : M_PI - std::acos(std::clamp(N.y / st, -1.0, 1.0));
                // Starts from fresh values at each pixel, so that one pixel's shading leaves
                // nothing for the next.
                s = SurfaceLocalParameters();
                s.position = P;
                s.eye_direction = Vector3D(0, 0, -1);
                s.normal = N;
                s.u = float(theta / M_PI);
                s.v = float(phi / M_PI);
                s.dPdu = Vector3D(-st, N.x * std::cos(phi), -N.x * std::sin(phi));
                s.dPdv = Vector3D(0, N.z, -N.y);
                s.output.opacity = 1.0f;
                apply(s, renderer, false);
                if (s.output.opacity >= 1.0f)
                    picture.set_pixel(x, y, RGB_Color(s.output.color));
                else if (s.output.opacity > 0.0f)
                {
                    // A translucent result is mixed with what the picture already shows: at
                    // opacity 0.25 three quarters of the old colour remain.
                    const GFColor old(picture.get_pixel(x, y));
                    const float a = s.output.opacity;
                    picture.set_pixel(
                        x, y,
                        RGB_Color(GFColor((1 - a) * old.red + a * s.output.color.red,
                                          (1 - a) * old.green + a * s.output.color.green,
                                          (1 - a) * old.blue + a * s.output.color.blue)));
                }
            }
    }
    ShadingLight::SetAllVisibility(true);
}

// ---------------------------------------------------------------- evaluator

const ::type_info ShaderRendererEvaluator::gTypeInfo_("ShaderRendererEvaluator");

// Keeps the pointer and does not destroy the shader, so the material must outlive the evaluator.
// The material may be null; the methods test for that.
ShaderRendererEvaluator::ShaderRendererEvaluator(Shader* material, bool with_globals)
    : m_shader(material), m_flag(with_globals)
{
}

ShaderRendererEvaluator::~ShaderRendererEvaluator() = default;

bool ShaderRendererEvaluator::subdivide_polygon(const GRenderablePolygon& poly,
                                                GRenderablePolygonArray& out, GRenderer& renderer,
                                                GBox& bounds)
{
    return m_shader && m_shader->subdivide_polygon(poly, out, renderer, bounds);
}

bool ShaderRendererEvaluator::modify_position(SurfaceLocalParameters& s, GRenderer& renderer)
{
    return m_shader && m_shader->apply_displacement_shaders(s, renderer);
}

void ShaderRendererEvaluator::calculate_color(SurfaceLocalParameters& s, GRenderer& renderer)
{
    if (m_shader)
        m_shader->apply(s, renderer, m_flag);
    else if (m_flag)
    {
        // Without a material the scene-wide lists still run. They are applied without globals, or
        // each would call the lists again.
        if (Shader* pre = Shader::GetPreprocessShaders())
            pre->apply(s, renderer, false);
        if (Shader* post = Shader::GetPostprocessShaders())
            post->apply(s, renderer, false);
    }
}

void ShaderRendererEvaluator::calculate_colors(SurfaceLocalParameters* const* samples, long count,
                                               GRenderer& renderer)
{
    if (m_shader)
    {
        m_shader->apply_row(samples, count, renderer, m_flag);
        return;
    }
    if (!m_flag)
        return;
    Shader* const pre = Shader::GetPreprocessShaders();
    Shader* const post = Shader::GetPostprocessShaders();
    // Sample by sample, pre-process before post-process, to match calculate_color.
    for (long i = 0; i < count; ++i)
    {
        if (pre)
            pre->apply(*samples[i], renderer, false);
        if (post)
            post->apply(*samples[i], renderer, false);
    }
}

long ShaderRendererEvaluator::get_surface_ID()
{
    // Surfaces without a material share the id 1.
    return m_shader ? m_shader->surface_id() : 1;
}

const ::type_info& ShaderRendererEvaluator::getTypeInfo_() const
{
    return gTypeInfo_;
}

void* ShaderRendererEvaluator::cast_to_(const ::type_info& type) const
{
    // Matches this class's own tag; other types are left to the base class.
    if (type == gTypeInfo_)
        return const_cast<ShaderRendererEvaluator*>(this);
    return GRendererEvaluator::cast_to_(type);
}

bool is_preview_rendering(GRenderer& renderer, RendererType type)
{
    // True for renderer types up to SoftwareVertex that have no evaluator set.
    return type <= RendererType::SoftwareVertex && !renderer.getEvaluator();
}
