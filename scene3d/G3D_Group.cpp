/*
 * Keeps lists of scene objects that do not own them, asks registered checkers about insertions,
 * and runs tools over such lists: hiding, deleting, regrouping and collecting. The checkers share
 * one registry, made by the first and deleted with the last. HideList, DeleteList and
 * MergeListIntoGroup hide the scene or clear its 0x1000 state while they work and set it again at
 * the end. Regrouping rests on the frame matrices: keys are carried to world space and then into
 * the new group's space before the object changes parents.
 */
#include "scene3d/G3D_Group.h"

#include "scene3d/G3D_Scene.h"
#include "scene3d/module/Scene3DMeta.h"

#include <typeinfo>
#include <unordered_set>
#include <vector>

G_IMPLEMENT_META_BUILDER(G3D_Group, G3D_Object, &g_h3DModule, &::G3DStreamBuilder<G3D_Group>)
G_IMPLEMENT_META(G3D_Object_List, GCollection, &g_h3DModule)

namespace
{
// The checkers in registration order; exists while one lives.
std::vector<G3D_InsertChecker*>* gCheckers = nullptr;

bool InList(const G3D_Object_List& list, const G3D_Object* object)
{
    return list.indexOf(object) >= 0;
}

// The object and all its ancestors are shown.
bool Displayed(const G3D_Object* object)
{
    for (const GResponder* r = object; r; r = r->get_owner())
        if (!r->is_shown())
            return false;
    return true;
}
} // namespace

// --- G3D_Group --------------------------------------------------------------------------------

G3D_Group::G3D_Group()
{
    set_options(1, true);
}

G3D_Group::~G3D_Group() = default;

bool G3D_Group::element_draws_nothing(RendererType type) const
{
    return IsSoftware(type) && typeid(*this) == typeid(G3D_Group);
}

void G3D_Group::read(ipstream& is)
{
    // G3D_Object::read takes this flag and clears it before reading anything, so it holds for this
    // group alone and not for its children. Without it, streams below version 3 would give no
    // children.
    ForceReadSubobjects(true);
    G3D_Object::read(is);
}

// --- G3D_Object_List --------------------------------------------------------------------------

G3D_Object_List::G3D_Object_List(const G3D_Object_List& other)
    : TGCollection<G3D_Object>(other.getLimit(), other.getDelta(), false)
{
    *this = other;
}

G3D_Object_List& G3D_Object_List::operator=(const G3D_Object_List& other)
{
    if (this == &other)
        return *this;
    remove_all();
    for (long i = 0; i < other.getCount(); ++i)
        at_insert(i, other.at(i));
    return *this;
}

G3D_Object_List::~G3D_Object_List() = default;

// --- G3D_ObjectListToRender -------------------------------------------------------------------

G3D_ObjectListToRender::G3D_ObjectListToRender(const G3D_ObjectListToRender& other)
    : G3D_Object_List(other), m_mask(other.m_mask)
{
}

G3D_ObjectListToRender& G3D_ObjectListToRender::operator=(const G3D_ObjectListToRender& other)
{
    G3D_Object_List::operator=(other);
    m_mask = other.m_mask;
    return *this;
}

G3D_ObjectListToRender::~G3D_ObjectListToRender()
{
    remove_all();
}

bool G3D_ObjectListToRender::allow_object_to_draw(const G3D_Object* object, bool always) const
{
    if (!object)
        return false;
    // IgnoreState waives only the state test: with mask 2 a hidden object still has to be in the
    // list to be drawn.
    if (!always && !(m_mask & IgnoreState) && !(object->get_state() & 0x1000))
        return false;
    if (InList(*this, object))
        return true;
    // With mask 1 and a list holding only a group, an object two levels below the group is drawn
    // too; with mask 0 only the group is.
    if (m_mask & WithSubObjects)
        for (long i = getCount() - 1; i >= 0; --i)
            if (at(i) && object->isSubobject(at(i)))
                return true;
    return false;
}

// --- G3D_InsertChecker ------------------------------------------------------------------------

G3D_InsertChecker::G3D_InsertChecker(const char* name) : m_name(name)
{
    if (!gCheckers)
        gCheckers = new std::vector<G3D_InsertChecker*>;
    gCheckers->push_back(this);
}

G3D_InsertChecker::~G3D_InsertChecker()
{
    if (!gCheckers)
        return;
    for (auto it = gCheckers->begin(); it != gCheckers->end(); ++it)
        if (*it == this)
        {
            gCheckers->erase(it);
            break;
        }
    if (gCheckers->empty())
    {
        delete gCheckers;
        gCheckers = nullptr;
    }
}

bool G3D_InsertChecker::RegistryExists()
{
    return gCheckers != nullptr;
}

bool G3D_InsertChecker::AskCanInsert(const G3D_Object* parent, const GMetaClass* objectClass)
{
    if (!gCheckers)
        return true;
    // A copy: a checker may go while it is asked.
    const std::vector<G3D_InsertChecker*> checkers = *gCheckers;
    for (G3D_InsertChecker* c : checkers)
        if (!c->can_insert(parent, objectClass))
            return false;
    return true;
}

bool G3D_InsertChecker::AskPreInsert(G3D_Object* parent, G3D_Object* child)
{
    if (!gCheckers)
        return true;
    // pre_insert may change the parent's children, so a caller has to look at them afresh
    // afterwards, as G3D_Object::insert_before does.
    const std::vector<G3D_InsertChecker*> checkers = *gCheckers;
    for (G3D_InsertChecker* c : checkers)
        if (!c->pre_insert(parent, child))
            return false;
    return true;
}

CantInsertObjectIntoGroup_Exception::~CantInsertObjectIntoGroup_Exception() = default;

Scene_Iterator::Scene_Iterator(bool withInner)
    : G3D_Object_Traverser(G3D_Object::Scene(), withInner)
{
}

// --- G3DTools ---------------------------------------------------------------------------------

void G3DTools::HideList(const G3D_Object_List& list, bool others)
{
    G3D_Scene* scene = G3D_Object::Scene();
    if (scene)
        scene->hide();
    // Others are shown before the listed objects are hidden. The traversal takes inner nodes too,
    // so a hidden group between the scene and an object is shown as well unless it is listed.
    if (others && scene)
        for (G3D_Object_Traverser t(scene, true); t(); ++t)
            if (G3D_Object* o = t.object(); o && !InList(list, o))
                o->show();
    for (long i = list.getCount() - 1; i >= 0; --i)
        if (G3D_Object* o = list.at(i))
            o->hide();
    if (scene)
        scene->show();
}

void G3DTools::ShowList(const G3D_Object_List& list)
{
    for (long i = list.getCount() - 1; i >= 0; --i)
        if (G3D_Object* o = list.at(i))
            o->show();
}

void G3DTools::InvertHideState(const G3D_Object_List& list)
{
    // No state is toggled: unlisted objects end shown and listed ones hidden, whatever they were
    // before.
    for (Scene_Iterator t(true); t(); ++t)
        if (G3D_Object* o = t.object(); o && !InList(list, o) && !o->is_shown())
            o->show();
    for (long i = list.getCount() - 1; i >= 0; --i)
        if (G3D_Object* o = list.at(i))
            o->hide();
}

G3D_Object_List G3DTools::CollectTrees(const G3D_Object_List& list)
{
    G3D_Object_List trees;
    std::unordered_set<const G3D_Object*> met;
    std::vector<G3D_Object*> stack;
    // Pushed last to first, so the stack gives them back in list order. For a list A, B where A
    // has the children a1 and a2, the result is A, a1, a2, B.
    for (long i = list.getCount(); i-- > 0;)
        stack.push_back(list.at(i));
    while (!stack.empty())
    {
        G3D_Object* object = stack.back();
        stack.pop_back();
        // An object already met is skipped with its children, which were pushed at the first
        // meeting; this covers duplicates and a listed child of a listed parent.
        if (!object || !met.insert(object).second)
            continue;
        trees.insert(object);
        for (long i = object->getCount(); i-- > 0;)
            if (auto* child = g_cast<G3D_Object>(object->at(i)))
                stack.push_back(child);
    }
    return trees;
}

void G3DTools::DeleteList(const G3D_Object_List& list)
{
    G3D_Scene* scene = G3D_Object::Scene();
    if (scene)
        scene->hide();
    // Weak pointers first: destroying a parent takes its listed children
    // with it, and their pointers then read null.
    std::vector<GPointer> doomed;
    for (long i = list.getCount() - 1; i >= 0; --i)
    {
        G3D_Object* o = list.at(i);
        // The scene is left out even when listed, as show() is still called on it below.
        if (o && o != static_cast<G3D_Object*>(scene))
            doomed.emplace_back(o);
    }
    for (GPointer& p : doomed)
    {
        if (GObject* o = p.get())
            GStreamable::Destroy(static_cast<GStreamable*>(o));
        p.reset();
    }
    if (scene)
        scene->show();
}

Matrix3D G3DTools::MakeGlobalForFrame(G3D_Object* object, long frame)
{
    if (!object)
        return Matrix3D();
    Matrix3D result = object->get_loc_matr_for_frame(frame);
    // Each ancestor multiplies from the left, so the object's own matrix acts first: a shift of 5
    // under a parent shifted by 10 gives 15. Owners that are not scene objects are passed over.
    for (GResponder* p = object->get_owner(); p; p = p->get_owner())
        if (G3D_Object* o = g_cast<G3D_Object>(p))
            result = o->get_loc_matr_for_frame(frame) * result;
    return result;
}

Matrix3D G3DTools::MakeLocalForFrame(G3D_Object* object, long frame)
{
    return MakeGlobalForFrame(object, frame).inversed();
}

bool G3DTools::CanMergeListIntoGroup(G3D_Object* group, const G3D_Object_List& list,
                                     G3D_Object** offender)
{
    for (long i = 0; i < list.getCount(); ++i)
    {
        G3D_Object* o = list.at(i);
        if (!o)
            continue;
        // Putting an object into itself or into something below it would close the owner chain
        // into a ring. A null group refuses the first object found.
        if (o == group || (group && group->isSubobject(o)) ||
            (group && !group->can_insert(o->getMetaClass())) || !group)
        {
            if (offender)
                *offender = o;
            return false;
        }
    }
    return true;
}

void G3DTools::MergeListIntoGroup(G3D_Object* group, const G3D_Object_List& list)
{
    if (list.isEmpty())
        return;
    G3D_Object* offender = nullptr;
    if (!CanMergeListIntoGroup(group, list, &offender))
        throw CantInsertObjectIntoGroup_Exception(offender, group);
    G3D_Scene* scene = G3D_Object::Scene();
    if (scene)
        scene->set_state(0x1000, 0);
    // Taken once for the whole list: no listed object is the group or above it, so moving them
    // leaves the group's world placement alone.
    const Matrix3D toGroup = group->make_local();
    for (long i = 0; i < list.getCount(); ++i)
    {
        G3D_Object* r = list.at(i);
        G3D_Object* parent = r ? g_cast<G3D_Object>(r->get_owner()) : nullptr;
        if (!parent)
            continue;
        G3D_RotScaleTrack& rot = r->get_rot_scale_track();
        G3D_PositionTrack& pos = r->get_position_track();
        // Both tracks are worked out from the present keys before any of
        // them changes: the world placement at a frame uses both.
        std::vector<Matrix3D> rotKeys(size_t(rot.getCount()));
        for (long k = rot.getCount() - 1; k >= 0; --k)
        {
            const long f = rot.at(k)->frame;
            Matrix3D m = MakeLocalForFrame(group, f) * MakeGlobalForFrame(r, f);
            m.set_shift(Vector3D(0, 0, 0));
            rotKeys[size_t(k)] = m;
        }
        std::vector<Vector3D> posKeys(size_t(pos.getCount()));
        for (long k = pos.getCount() - 1; k >= 0; --k)
        {
            const long f = pos.at(k)->frame;
            Vector3D p = pos.at(k)->value;
            // Position keys are points in the parent's space, so the parent's global matrix is
            // used, not the object's. With the parent shifted by 10 and the group by 4, a key at 1
            // is at 11 in the world and becomes 7.
            p *= MakeLocalForFrame(group, f) * MakeGlobalForFrame(parent, f);
            posKeys[size_t(k)] = p;
        }
        for (long k = rot.getCount() - 1; k >= 0; --k)
            rot.at(k)->value = rotKeys[size_t(k)];
        for (long k = pos.getCount() - 1; k >= 0; --k)
            pos.at(k)->value = posKeys[size_t(k)];
        // Has to come before remove, since make_global still needs the old parent above the
        // object.
        r->set_loc_matr(toGroup * r->make_global());
        parent->remove(r);
        group->insert(r);
    }
    if (scene)
        scene->set_state(0x1000, 1);
    for (long i = 0; i < list.getCount(); ++i)
        if (G3D_Object* o = list.at(i))
        {
            // The new parents may be hidden. The state is compared first because set_state reports
            // display_changed each time bit 0x1000 is named, changed or not.
            const bool v = Displayed(o);
            if (v != ((o->get_state() & 0x1000) != 0))
                o->set_state(0x1000, v);
        }
}

void G3DTools::UnmergeList(const G3D_Object_List& list)
{
    // Former parents are not remembered: the objects go directly under the scene. Without a scene,
    // a list that holds an object makes the merge throw.
    MergeListIntoGroup(G3D_Object::Scene(), list);
}
