/*
 * Plays a numbered sequence of mesh files through a list of child meshes. initialize counts the
 * files, makes the meshes from the blocks of the first file and keys file numbers onto frames.
 * From then on a frame change calls update_meshes, which turns the current file number into one or
 * two open files and hands their blocks to PolyMeshUpdates. Blocks and meshes are matched by
 * position alone, so entry i of the list must keep standing for block i of the files.
 */
#include "scene3d/meshes/poly/ImportedPolyMeshAnimationManager.h"

#include "animation/MovieController.h"
#include "base/FileFind.h"
#include "base/FileSystem.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "scene3d/meshes/poly/PolyMesh.h"
#include "scene3d/meshes/poly/PolyMeshUpdates.h"
#include "scene3d/module/Scene3DMeta.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>

G3D_IMPLEMENT_ANIMATABLE_META(ImportedPolyMeshAnimationManager, G3D_Object,
                              &::G3DStreamBuilder<ImportedPolyMeshAnimationManager>)

namespace
{
constexpr uint8_t kAnimationVersion = 1;
constexpr long kMeshListStep = 4;
constexpr int kFrameDigits = 4;
const char* const kFrameExtension = ".mrvmesh";
/// The file-number track: its type record and its owner's accessors.
const char* const kFileNumberTrack = "ImportedPolyMeshAnimationManager_m_file_number_track";
constexpr TrackAccessors<&ImportedPolyMeshAnimationManager::get_file_number,
                         &ImportedPolyMeshAnimationManager::set_file_number>
    kFileNumberAccessors;

/// The frame number of a name's second extension (".0012"); 0 when it
/// starts with no digit.
int32_t FrameNumberOf(const GFile& file)
{
    // For walk.0012.mrvmesh the first cut leaves walk.0012, whose extension is .0012. The point
    // counts in the length, so a length under 2 leaves no room for a digit.
    GFile rest(file);
    rest.remove_extension();
    const GString extension = rest.get_extension();
    if (extension.length() < 2)
        return 0;
    // Base 10 keeps leading zeros from meaning octal: .0012 gives 12. At most four digits are
    // taken, so .10000 gives 1000.
    return int32_t(std::strtol(extension.str().substr(1, kFrameDigits).c_str(), nullptr, 10));
}

/// A readable file stream of the file; null when it cannot be opened or
/// is no plain file (a device could be read without end).
std::unique_ptr<ifpstream> Open(const GFile& file)
{
    if (!FileSystem::IsRegularFile(file.c_str()))
        return nullptr;
    auto is = std::make_unique<ifpstream>(file.c_str(), IO_Read | IO_MustExist);
    if (!is->is_open() || !is->good())
        return nullptr;
    return is;
}

/// True when nothing is left to read.
bool AtEnd(ipstream& is)
{
    // A negative count means the stream cannot tell what is left. One byte is then read as a probe
    // and the position put back, so that the next block is still read from its first byte.
    const long left = is.bytesLeft();
    if (left >= 0)
        return left == 0;
    const long at = is.tellg();
    is.readByte();
    if (!is.good())
        return true;
    is.seekg(at);
    return false;
}

/// The next block of the stream; false at the end or for a damaged block.
bool NextBlock(ipstream& is, RawMeshBlock& block)
{
    if (!is.good() || AtEnd(is))
        return false;
    try
    {
        block.read(is);
        return true;
    }
    catch (const InvalidPStream_Exception&)
    {
        // The block may be partly filled here, so callers use it only after a true result.
        // Exceptions of other types pass through.
        return false;
    }
}
} // namespace

// --- the manager ---------------------------------------------------------------------------

ImportedPolyMeshAnimationManager::ImportedPolyMeshAnimationManager()
    : m_meshes(kMeshListStep), m_file_number_track(*this, kFileNumberTrack, kFileNumberAccessors)
{
    // Registered once the members exist, because the callback works on them through the this
    // pointer.
    follow_frames();
}

ImportedPolyMeshAnimationManager::ImportedPolyMeshAnimationManager(const GFile& file)
    : ImportedPolyMeshAnimationManager()
{
    MovieController* controller = MovieController::Get();
    initialize(file, controller ? int(controller->getCurrentFrame()) : 0);
}

ImportedPolyMeshAnimationManager::ImportedPolyMeshAnimationManager(StreamableInit init)
    : G3D_Object(init), m_meshes(kMeshListStep),
      m_file_number_track(*this, kFileNumberTrack, kFileNumberAccessors)
{
    follow_frames();
}

ImportedPolyMeshAnimationManager::~ImportedPolyMeshAnimationManager()
{
    // The event, function and data pointer must match the registration, or a later frame change
    // would call into a destroyed object.
    MovieController::UnRegisterCallback(MovieController::frame_changed, &FrameChanged, this);
}

void ImportedPolyMeshAnimationManager::follow_frames()
{
    PolyMeshUpdates::FollowDrawings();
    MovieController::RegisterCallback(MovieController::frame_changed, &FrameChanged, this);
}

void ImportedPolyMeshAnimationManager::FrameChanged(GCallBackReason, void*, void* data)
{
    // The data pointer is the this given at registration. The file number is not derived from the
    // frame here; the update uses whatever was stored last.
    static_cast<ImportedPolyMeshAnimationManager*>(data)->update_meshes();
}

bool ImportedPolyMeshAnimationManager::has_valid_frame_number(const GFile& file)
{
    GFile rest(file);
    rest.remove_extension();
    const GString extension = rest.get_extension();
    // The point counts in the length, hence the + 1 here and the start at index 1 below.
    if (extension.length() != size_t(kFrameDigits) + 1)
        return false;
    for (size_t i = 1; i < extension.length(); ++i)
        if (extension.str()[i] < '0' || extension.str()[i] > '9')
            return false;
    return true;
}

GFile ImportedPolyMeshAnimationManager::make_file_name_by_number(int n) const
{
    GFile base(m_file);
    base.remove_extension();
    base.remove_extension();
    // Both extensions were cut, so walk.0003.mrvmesh with n = 12 gives walk.0012.mrvmesh. The
    // width pads but does not shorten: 10000 gives .10000.
    return GFile(GString(base) + GString::Format(".%0*d%s", kFrameDigits, n, kFrameExtension));
}

int ImportedPolyMeshAnimationManager::get_file_number_for_frame(int n) const
{
    if (m_files_count <= 0)
        return m_first_file_number;
    // Widened so that the sum cannot overflow int. With first file 3, start frame 10 and 5 files,
    // frame 12 gives 5, frame 0 gives -7 and is raised to 3, and frame 40 gives 33 and is lowered
    // to 7.
    const long long number = (long long)n + m_first_file_number - m_start_frame;
    const long long last = (long long)m_first_file_number + m_files_count - 1;
    return int(std::clamp<long long>(number, m_first_file_number, last));
}

GFile ImportedPolyMeshAnimationManager::file_of(long number) const
{
    // A number beyond either end yields the file at that end, so a blend past the last file mixes
    // that file with itself.
    long first = m_first_file_number;
    long last = m_files_count > 0 ? first + m_files_count - 1 : first;
    return make_file_name_by_number(int(std::clamp(number, first, last)));
}

PolyMesh* ImportedPolyMeshAnimationManager::get_mesh(long i) const
{
    return i >= 0 && i < m_meshes.getCount() ? m_meshes[i].get() : nullptr;
}

void ImportedPolyMeshAnimationManager::initialize(const GFile& file, int start_frame)
{
    m_start_frame = start_frame;
    m_file = file;
    m_first_file_number = FrameNumberOf(file);
    m_files_count = 0;
    // Counting stops at the first gap: with 0003, 0004 and 0006 present, a start at 3 counts 2
    // files.
    for (int n = m_first_file_number; n < INT_MAX; ++n, ++m_files_count)
        if (!FileFind(make_file_name_by_number(n).c_str()).found())
            break;

    std::unique_ptr<ifpstream> is = Open(m_file);
    if (!is)
        return;
    RawMeshBlock block;
    for (long i = 0; NextBlock(*is, block); ++i)
    {
        // A repeated call reuses the meshes already listed. The block is consumed even when its
        // entry has lost its mesh, which keeps blocks and entries in step.
        if (i < m_meshes.getCount())
        {
            if (PolyMesh* mesh = get_mesh(i))
                PolyMeshUpdates::Replace(*mesh, std::move(block));
            continue;
        }
        auto* mesh = new PolyMesh;
        // Filled directly, since no drawing can reach the mesh before insert makes it a child.
        mesh->take_geometry(block);
        m_meshes.append(mesh);
        insert(mesh);
    }
    is.reset();

    // The keys hold file numbers: the first file at the start frame.
    m_file_number_track.remove_all_keys();
    // With first file 3, start frame 10 and 3 files, the keys are 3 at frame 10, 4 at 11 and 5 at
    // 12.
    for (int32_t k = 0; k < m_files_count; ++k)
        m_file_number_track.insert_key(new GDoubleAnimatableParameter(
            long(m_start_frame) + k, double(m_first_file_number + k)));
    MovieController* controller = MovieController::Get();
    const long frame = controller ? controller->getCurrentFrame() : m_start_frame;
    // Computed directly, so that the update below shows the right pose without waiting for the
    // track.
    m_file_number = get_file_number_for_frame(int(frame));
    update_meshes();
}

void ImportedPolyMeshAnimationManager::update_meshes()
{
    const double v = m_file_number;
    if (!std::isfinite(v))
        return;
    // 7.25 splits into file 7 and weight 0.25. Floor keeps the weight from 0 up to but not
    // including 1 for negative numbers too: -0.5 gives -1 and 0.5.
    const double a = std::floor(v);
    const double w = v - a;
    // The upper bound leaves room for number + 1 below.
    const long number = long(std::clamp(a, double(INT_MIN), double(INT_MAX - 1)));
    std::unique_ptr<ifpstream> A = Open(file_of(number));
    if (!A)
        return;
    if (w == 0.0)
    {
        RawMeshBlock block;
        for (long i = 0; i < m_meshes.getCount() && NextBlock(*A, block); ++i)
            if (PolyMesh* mesh = get_mesh(i))
                PolyMeshUpdates::Replace(*mesh, std::move(block));
        return;
    }
    std::unique_ptr<ifpstream> B = Open(file_of(number + 1));
    // No mesh has been touched yet, so failing here keeps the whole previous pose.
    if (!B)
        return;
    RawMeshBlock ta, tb;
    for (long i = 0; i < m_meshes.getCount() && NextBlock(*A, ta) && NextBlock(*B, tb); ++i)
    {
        PolyMesh* mesh = get_mesh(i);
        RawMeshBlock blend;
        // When Blend refuses a pair, that mesh keeps its pose and the loop goes on with the next
        // blocks.
        if (mesh && RawMeshBlock::Blend(tb.lists(), ta.lists(), w, blend))
        {
            blend.label = ta.label;
            PolyMeshUpdates::Replace(*mesh, std::move(blend));
        }
    }
}

void ImportedPolyMeshAnimationManager::write(opstream& os)
{
    // The order of these writes is the format; read must take the values back in the same order.
    os.writeByte(kAnimationVersion);
    G3D_Object::write(os);
    os.writeDWord(uint32_t(m_meshes.getCount()));
    for (const TGPointer<PolyMesh>& mesh : m_meshes)
        os.writeStreamablePointer(mesh.get(), false);
    os << m_file;
    os.writeDWord(uint32_t(m_first_file_number));
    os.writeDWord(uint32_t(m_start_frame));
    os.writeDWord(uint32_t(m_files_count));
    os.writeDWord(m_reserved);
    os << m_file_number;
    os << m_file_number_track;
}

void ImportedPolyMeshAnimationManager::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    is.check();
    if (version > kAnimationVersion)
        throw OldVersionOfClass_Exception(version, "ImportedPolyMeshAnimationManager");
    G3D_Object::read(is);
    const uint32_t count = is.readDWord();
    is.check();
    // The count comes from the stream, so it is checked before it sizes the list.
    is.checkCount(count);
    m_meshes.clear();
    m_meshes.reserve(long(count));
    for (uint32_t i = 0; i < count; ++i)
        m_meshes.append(is.readPointer<PolyMesh>());
    is >> m_file;
    m_first_file_number = int32_t(is.readDWord());
    m_start_frame = int32_t(is.readDWord());
    m_files_count = int32_t(is.readDWord());
    m_reserved = is.readDWord();
    // With version 0 the file number keeps the value it had before, 0 in a new object, which
    // file_of raises to a higher first file number.
    if (version >= 1)
    {
        is >> m_file_number;
        is >> m_file_number_track;
    }
    is.check();
    update_meshes();
}
