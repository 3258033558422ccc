/*
 * Drives an editable polyline whose vertices are owned, heap-allocated records that can carry
 * their own animation. The public constructors finish in common_steps(), which names the line,
 * counts it and attaches its modificator, while a line built from a stream gets its modificator in
 * read(). Edits, moves and animated frame changes all end in notify_about_changes(), and the two
 * commands reach fractal() and unfractal() through handle_event(). Excluded lands exist twice, as
 * pointers for use and as labels from the stream, and restore_land_ptrs() rebuilds the pointers
 * from the labels both after reading and when the project_read callback fires.
 */
#include "scene3d/lines/ProjectableBrokenLine3D.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "gui/NamesMapper.h"
#include "gui/dialogs/MsgBox.h"
#include "math/Math.h"
#include "render/GRenderer.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/lines/BrokenLineVertex.h"
#include "scene3d/lines/LineLandHooks.h"
#include "scene3d/module/Scene3DMeta.h"

#include <atomic>
#include <cmath>
#include <cstring>

G3D_IMPLEMENT_ANIMATABLE_META(ProjectableBrokenLine3D, BrokenLine3D,
                              &::G3DStreamBuilder<ProjectableBrokenLine3D>)

Vector3D ProjectableBrokenLine3D::standart_shift(double(0.2f), double(0.2f), double(0.1f));
RGB_Color ProjectableBrokenLine3D::normal_color(0, 200, 0);
// Height lines in draw(): 2 draws them for every line, 1 only for lines in state kSelectedState,
// other values for none.
unsigned short ProjectableBrokenLine3D::DrawHeights = 0;
unsigned char ProjectableBrokenLine3D::DrawOnFlat = 1;
unsigned char ProjectableBrokenLine3D::Selected = 0;

namespace
{
constexpr unsigned long kFractalCommand = 8174;
constexpr unsigned long kUnfractalCommand = 8193;
constexpr unsigned long kSelectedState = 0x40;
constexpr int kFractalQuestionLimit = 128;
// Counts only lines that went through common_steps(); when it falls to 0 the two commands are
// disabled.
std::atomic<int> gLiveCount{0};

void DeleteVertex(void* record)
{
    // The base class hands records over untyped, so the cast must name the type that create_item()
    // and read_item() allocate, or the wrong destructor would run.
    delete static_cast<BrokenLineVertex*>(record);
}

// Lines cast no shadows in shadow masks.
const bool gExcluded =
    (ShadowMaskCommon::ExcludeTypeOfObject(ProjectableBrokenLine3D::gMetaClass_), true);
} // namespace

void ProjectableBrokenLine3D::TakeInfluence(const ProjectableBrokenLine3D& line,
                                            GDoubleAnimatableParameter& key)
{
    key.value = double(line.influenceOnLandscape());
}

void ProjectableBrokenLine3D::ApplyInfluence(ProjectableBrokenLine3D& line,
                                             const GDoubleAnimatableParameter& key)
{
    // Rounds to the nearest whole number, halves upward: 0.49 gives 0 and switches off, 0.5 gives
    // 1 and switches on, and -0.6 gives -1, which also counts as on.
    const double rounded = std::floor(key.value + 0.5);
    line.influenceOnLandscape(rounded != 0 ? 1 : 0);
}

// Leaves out the name, the live count and the modificator: the first and last come with read(),
// and m_counted stays false so that the destructor does not take off a line that was never added.
ProjectableBrokenLine3D::ProjectableBrokenLine3D(StreamableInit init)
    : BrokenLine3D(init), m_shift(standart_shift)
{
    set_record_deleter(&DeleteVertex);
    G3D_Object::RegisterCallback(G3D_Object::project_read, &SceneLoaded, this);
}

ProjectableBrokenLine3D::ProjectableBrokenLine3D(unsigned char closed)
    : BrokenLine3D(0, RGB_Color(0, 128, 0), RGB_Color(255, 255, 255), 1), m_shift(standart_shift)
{
    set_record_deleter(&DeleteVertex);
    BrokenLine3D::set_closed(closed);
    common_steps(false, 1);
}

ProjectableBrokenLine3D::ProjectableBrokenLine3D(unsigned char closed, RGB_Color normal,
                                                 RGB_Color selected, unsigned char flag,
                                                 unsigned char influence)
    : BrokenLine3D(0, normal, selected, flag), m_shift(standart_shift), m_influence(influence)
{
    set_record_deleter(&DeleteVertex);
    BrokenLine3D::set_closed(closed);
    common_steps(true, influence);
}

// Shared tail of the two public constructors. It needs the record deleter and the closed flag to
// be set already.
void ProjectableBrokenLine3D::common_steps(bool attachInfluence, int influence)
{
    GString name;
    next_name(name);
    set_label(name.c_str());
    ++gLiveCount;
    // Remembers that this line is in the count, so the destructor subtracts exactly what was
    // added.
    m_counted = true;
    enable_commands();
    if (LineLandHooks* land = LineLandHooks::Get())
        land->attach_modificator(*this, attachInfluence, influence);
    // Besides switching existing vertices, this sets the flag that create_item() passes to each
    // vertex made later.
    animate_points(false, false);
    m_softManipulation = false;
    m_effectOnAdjacent = 0.5;
    G3D_Object::RegisterCallback(G3D_Object::project_read, &SceneLoaded, this);
}

ProjectableBrokenLine3D::~ProjectableBrokenLine3D()
{
    // Takes the same three values as the registration. A callback left behind would call
    // restore_land_ptrs() on a destroyed line.
    G3D_Object::UnRegisterCallback(G3D_Object::project_read, &SceneLoaded, this);
    if (m_counted)
        --gLiveCount;
    // Must follow the decrement, because it acts only when the count has reached 0.
    disable_commands();
}

void ProjectableBrokenLine3D::SceneLoaded(GCallBackReason, void*, void* data)
{
    static_cast<ProjectableBrokenLine3D*>(data)->restore_land_ptrs();
}

// Tries suffixes from 0 upward until the scene has no object of that name: with base "Line" and
// Line0 and Line1 taken, the result is Line2. Without a scene the suffix 0 is accepted at once.
void ProjectableBrokenLine3D::next_name(GString& name)
{
    const CString base = NamesMapper::user_name_for(gMetaClass_);
    G3D_Scene* scene = G3D_Object::Scene();
    for (int n = 0;; ++n)
    {
        name.format("%s%d", static_cast<const char*>(base), n);
        if (!scene || !scene->find_sub_object(name.c_str()))
            return;
    }
}

void ProjectableBrokenLine3D::enable_commands()
{
    GResponder::enable_command(kFractalCommand);
    GResponder::enable_command(kUnfractalCommand);
}

void ProjectableBrokenLine3D::disable_commands()
{
    if (gLiveCount != 0)
        return;
    GResponder::disable_command(kFractalCommand);
    GResponder::disable_command(kUnfractalCommand);
}

int ProjectableBrokenLine3D::get_countPBL()
{
    return gLiveCount;
}

void ProjectableBrokenLine3D::set_normal_color(const RGB_Color& color,
                                               ProjectableBrokenLine3D* line)
{
    normal_color = color;
    if (line)
        line->set_Normal_color(color);
}

// The index is not checked here; callers keep it below points_number().
BrokenLineVertex* ProjectableBrokenLine3D::at(unsigned short index) const
{
    return static_cast<BrokenLineVertex*>(vertex_record(index));
}

Vector3D ProjectableBrokenLine3D::get_vertex(unsigned short i)
{
    return at(i)->get_vertex();
}

void ProjectableBrokenLine3D::set_vertex(const Vector3D& v, unsigned short i)
{
    if (i >= points_number())
        return;
    // get_vertex() answers from the record, so the record has to be written here as well as the
    // base class informed.
    at(i)->set_vertex(v);
    Abstract_BrokenLine3D::set_vertex(v, i);
}

void* ProjectableBrokenLine3D::create_item(const Vector3D& v)
{
    auto* vertex = new BrokenLineVertex(m_animatePoints);
    vertex->set_vertex(v);
    return vertex;
}

void ProjectableBrokenLine3D::influenceOnLandscape(int on)
{
    if (LineLandHooks* land = LineLandHooks::Get())
        land->influence(*this, on);
}

int ProjectableBrokenLine3D::influenceOnLandscape() const
{
    LineLandHooks* land = LineLandHooks::Get();
    // The hook takes a non-const line even for a query, hence the cast.
    return land ? land->influence(const_cast<ProjectableBrokenLine3D&>(*this)) : 0;
}

void ProjectableBrokenLine3D::animate_points(bool animate, bool reset)
{
    m_animatePoints = animate;
    for (int i = int(points_number()) - 1; i >= 0; --i)
        at(static_cast<unsigned short>(i))->animate(animate, reset);
}

// The line's own animation counts first; vertex animation counts only while m_animatePoints is on,
// even if a vertex still has keys.
bool ProjectableBrokenLine3D::is_animated()
{
    if (GAnimatableObject::is_animated())
        return true;
    if (!m_animatePoints)
        return false;
    for (unsigned short i = 0; i < points_number(); ++i)
        if (at(i)->is_animated())
            return true;
    return false;
}

void ProjectableBrokenLine3D::go_to_frame(long frame, GAnimationTrack::Field field)
{
    BrokenLine3D::go_to_frame(frame, field);
    // A line without animation looks the same in every frame, so it sends no message.
    if (is_animated())
        notify_about_changes();
}

void ProjectableBrokenLine3D::object_modified()
{
    BrokenLine3D::object_modified();
    notify_about_changes();
}

void ProjectableBrokenLine3D::loc_matr_changed(G3D_Object* origin)
{
    BrokenLine3D::loc_matr_changed(origin);
    notify_about_changes();
}

void ProjectableBrokenLine3D::notify_about_changes()
{
    message(this, 512, 18019, static_cast<void*>(this));
}

void ProjectableBrokenLine3D::handle_event(GEvent& event)
{
    // The base class goes first, so the tests below see the event as the base left it.
    BrokenLine3D::handle_event(event);
    if (event.what != 512)
        return;
    if (event.command == kFractalCommand)
    {
        fractal();
        clear_event(event);
    }
    else if (event.command == kUnfractalCommand)
    {
        unfractal();
        clear_event(event);
    }
}

bool ProjectableBrokenLine3D::type_renderer(RendererType kind)
{
    if (IsKnownRendererType(kind) && IsLineDrawing(kind))
        return true;
    return kind == RendererType::OpenGL ? DrawOnFlat != 0 : false;
}

void ProjectableBrokenLine3D::draw(GRenderer& renderer, RendererType type)
{
    BrokenLine3D::draw(renderer, type);
    if (!type_renderer(type))
        return;
    if (!(DrawHeights == 2 || (DrawHeights == 1 && get_state(kSelectedState))))
        return;
    // Both ends of a height line must be in local coordinates, so the vertex goes to global space,
    // loses its height there and comes back: global (3, 4, 7) gives the foot (3, 4, 0).
    const Matrix3D global = make_global(), local = make_local();
    for (int i = int(points_number()) - 1; i >= 0; --i)
    {
        const Vector3D v = get_vertex(static_cast<unsigned short>(i));
        Vector3D ground = global * v;
        ground.z = 0;
        renderer.putLine(v, local * ground);
    }
}

bool ProjectableBrokenLine3D::fractal_asks() const
{
    const int count = points_number();
    // Uses twice the count as the size after the step: 64 points give 128 and pass silently, 65
    // give 130 and ask. An open line really ends one point lower.
    return count >= 2 && 2 * count > kFractalQuestionLimit;
}

bool ProjectableBrokenLine3D::fractal_question() const
{
    GString question;
    if (!load_string(question, 12247) || question.isEmpty())
        question = "After this step number of points exceeds %d. Continue?";
    GString text;
    // The loaded text serves as a format and needs exactly one integer placeholder. The finished
    // text then goes through "%s", so a percent sign left in it is not interpreted again.
    text.format(question.c_str(), 2 * int(points_number()));
    // A warning with Yes and No; 6 is Yes.
    return MsgBox::message_box(0x0100, "%s", text.c_str()) == 6;
}

void ProjectableBrokenLine3D::fractal(bool answered)
{
    const int count = points_number();
    if (count < 2)
        return;
    if (!answered && fractal_asks() && !fractal_question())
        return;
    // Runs from the last segment to the first, so that an insertion at n + 1 does not move the
    // vertices still to be visited. A closed line starts one higher to include the segment back to
    // point 0.
    for (int n = get_closed() ? count - 1 : count - 2; n >= 0; --n)
    {
        const int next = n + 1 == int(points_number()) ? 0 : n + 1;
        const Vector3D a = get_vertex(static_cast<unsigned short>(n));
        const Vector3D b = get_vertex(static_cast<unsigned short>(next));
        const double length = (b - a).length();
        // Written as a negation so that a not-a-number length is skipped too.
        if (!(length > 1e-12))
            continue;
        Vector3D p = (a + b) * 0.5;
        // Each axis draws its own random offset from the segment's length, scaled by m_shift; a
        // shift of 0 keeps that axis at the midpoint.
        p.x += Math::Rand(length) * m_shift.x;
        p.y += Math::Rand(length) * m_shift.y;
        p.z += Math::Rand(length) * m_shift.z;
        insert_at_vertex(create_item(p), static_cast<unsigned short>(n + 1), 1);
    }
}

void ProjectableBrokenLine3D::unfractal()
{
    const int count = points_number();
    if (count < 2)
        return;
    // Mirrors the layout fractal() leaves when it splits every segment. A closed line of 8 loses
    // 7, 5, 3, 1 and an open line of 7 loses 5, 3, 1; both keep 0, 2, 4, 6. Going downward keeps
    // the remaining indexes valid.
    for (int k = get_closed() ? count - 1 : count - 2; k > 0; k -= 2)
        delete_vertex(static_cast<unsigned short>(k));
}

bool ProjectableBrokenLine3D::land_is_excluded(G3D_Object* land) const
{
    if (!land)
        return false;
    // A land that has been destroyed leaves a null pointer here, which matches nothing.
    for (const GPointer& p : m_excluded)
        if (p.get() && p.get() == static_cast<GObject*>(land))
            return true;
    return false;
}

G3D_Object* ProjectableBrokenLine3D::AsLand(GObject* object)
{
    auto* candidate = object ? g_cast<G3D_Object>(object) : nullptr;
    LineLandHooks* land = LineLandHooks::Get();
    // Without the land hooks no object qualifies, so the excluded lists come out empty.
    return candidate && land && land->is_land(candidate) ? candidate : nullptr;
}

void ProjectableBrokenLine3D::get_excluded_lands(G3D_Object_List& list) const
{
    list.remove_all();
    for (const GPointer& p : m_excluded)
        if (G3D_Object* land = AsLand(p.get()))
            list.insert(land);
}

void ProjectableBrokenLine3D::set_excluded_lands(const G3D_Object_List& list)
{
    m_excluded.clear();
    for (long k = 0; k < list.getCount(); ++k)
    {
        // An entry that is not a land is stored as a null pointer, which the readers of m_excluded
        // skip.
        m_excluded.emplace_back(AsLand(list.at(k)));
    }
}

void ProjectableBrokenLine3D::restore_land_ptrs()
{
    // Starting from empty makes repeated calls harmless: read() calls this once and the
    // project_read callback may call it again.
    m_excluded.clear();
    if (m_streamVersion <= 8)
        return;
    G3D_Scene* scene = G3D_Object::Scene();
    if (!scene)
        return;
    for (const GString& name : m_landNames)
    {
        GResponder_Traverser it(scene, true);
        for (; it(); ++it)
        {
            G3D_Object* land = AsLand(it.object());
            // The search does not stop at a match, so every land sharing the label is excluded.
            // Unlabelled lands are ruled out before the comparison.
            if (land && land->get_label() && std::strcmp(land->get_label(), name.c_str()) == 0)
                m_excluded.emplace_back(land);
        }
    }
}

void ProjectableBrokenLine3D::write_item(opstream& os, void* record)
{
    os.writeStreamablePointer(static_cast<BrokenLineVertex*>(record), true);
}

void* ProjectableBrokenLine3D::read_item(ipstream& is)
{
    if (m_streamVersion >= 4)
    {
        // Another class reads as null (and is freed when it was new).
        auto* vertex = is.readOwnedPointer<BrokenLineVertex>();
        if (!vertex)
            throw InvalidPStream_Exception();
        return vertex;
    }
    // Streams before version 4 hold bare coordinates, from which a vertex is built here.
    Vector3D v;
    is >> v;
    auto* vertex = new BrokenLineVertex(true);
    vertex->set_vertex_direct(v);
    return vertex;
}

void ProjectableBrokenLine3D::write(opstream& os)
{
    // The version byte and the field order below must stay in step with read(), which refuses
    // anything above 9.
    os.writeByte(9);
    BrokenLine3D::write(os);
    os << m_shift.x << m_shift.y << m_shift.z;
    os.writeDWord(uint32_t(m_influence));
    os << m_influenceTrack;
    os.writeByte(m_animatePoints ? 1 : 0);
    os.writeDWord(m_softManipulation ? 1u : 0u);
    os << m_effectOnAdjacent;
    // Live lands are gathered first so that the count written equals the number of labels that
    // follow.
    std::vector<G3D_Object*> lands;
    for (const GPointer& p : m_excluded)
        if (G3D_Object* land = AsLand(p.get()))
            lands.push_back(land);
    os.writeDWord(uint32_t(lands.size()));
    for (G3D_Object* land : lands)
        os << GString(land->get_label() ? land->get_label() : "");
}

void ProjectableBrokenLine3D::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    if (v > 9)
        throw InvalidPStream_Exception();
    // Stored before the base class reads, since read_item() chooses the vertex format by it.
    m_streamVersion = v;
    BrokenLine3D::read(is);
    // Version 1 has one extra byte before the shift and version 2 has four after it; they are read
    // and dropped to keep the stream aligned.
    if (v == 1)
    {
        is.readByte();
        is >> m_shift.x >> m_shift.y >> m_shift.z;
    }
    else if (v == 2)
    {
        is >> m_shift.x >> m_shift.y >> m_shift.z;
        is.readByte();
        is.readByte();
        is.readByte();
        is.readByte();
    }
    else
        is >> m_shift.x >> m_shift.y >> m_shift.z;
    if (v >= 5)
    {
        m_influence = int32_t(is.readDWord());
        is >> m_influenceTrack;
    }
    // Corrects the old spelling in stored labels by replacing one letter: "SceletonLine3" becomes
    // "SkeletonLine3".
    if (const char* label = get_label(); label && std::strncmp(label, "SceletonLine", 12) == 0)
    {
        GString fixed(label);
        fixed[1] = 'k';
        set_label(fixed.c_str());
    }
    // A modificator the line already has is kept; a second one is not attached.
    if (LineLandHooks* land = LineLandHooks::Get(); land && !land->has_modificator(*this))
        land->attach_modificator(*this, false, 0);
    // Versions before 7 store no flag and count as animated. The vertices must have been read by
    // now, as the call switches each of them.
    const bool animate = v >= 7 ? is.readByte() != 0 : true;
    animate_points(animate, false);
    G3D_Object::set_regime(0);
    if (v >= 8)
    {
        m_softManipulation = is.readDWord() != 0;
        is >> m_effectOnAdjacent;
    }
    if (v >= 9)
    {
        const uint32_t count = is.readDWord();
        // Every label takes at least its length word.
        is.checkCount(count, 4);
        // Labels are collected aside and replace m_landNames only after the whole list has been
        // read.
        std::vector<GString> names;
        for (uint32_t k = 0; k < count; ++k)
        {
            GString name;
            is >> name;
            names.push_back(name);
        }
        m_landNames = std::move(names);
    }
    is.check();
    // Binds the lands already in the scene; those loaded later are found when the callback repeats
    // the search.
    restore_land_ptrs();
}
