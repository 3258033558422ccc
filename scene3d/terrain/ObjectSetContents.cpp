/*
 * Keeps the samples that an object set scatters, the parameter block with the ranges of its
 * copies, and the hooks that ready the samples for a drawing. Places and boxes lie in two lists
 * matched by index, while the sample objects sit in the process-wide cache, registered there under
 * their place and this set. Constructing a set registers its samples and then its rendering hooks,
 * and destroying it undoes both in reverse order. During a drawing the hook loads the samples,
 * lends them materials and light exclusions and takes these back at the end. Reading lets the old
 * samples go before it rebuilds the lists, then registers the new ones.
 */
#include "scene3d/terrain/ObjectSetContents.h"

#include "animation/GDoubleAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "gui/dialogs/GBitmapStretcher.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/responders/GMover.h"
#include "image/PixelMap.h"
#include "image/PixelMapTools.h"
#include "math/Math.h"
#include "platform/standalone/FieldError.h"
#include "render/OpenGLRenderer.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/areas/Area.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/meshes/flipboards/FlipBoard.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/terrain/ObjectCache.h"
#include "scene3d/terrain/ObjectSeedling.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <atomic>
#include <cmath>
#include <utility>

G_IMPLEMENT_META(BoxesList, GCollection, &g_h3DModule)
G_IMPLEMENT_META_BUILDER(ObjectSetContents, GardenerContents, &g_h3DModule,
                         &::G3DStreamBuilder<ObjectSetContents>)

namespace
{
const uint8_t kParametersVersion = 6;
// Parameter blocks from this version on hold the placing conditions as a
// record of their own; older ones (but the first) held their fields.
const uint8_t kEmbeddedConditionsVersion = 4;
// Older blocks held the conditions' fields; from this version the sector as
// stored, and in the last of them their tracks too.
const uint8_t kAzimuthAsStoredVersion = 2;
const uint8_t kInlineTracksVersion = 3;
const uint8_t kObjectSetVersion = 4;
// Object sets up to this version held file paths instead of places.
const uint8_t kLastPathsVersion = 2;
// Up to this version the gardener's height range was relative.
const uint8_t kLastRelativeHeightsVersion = 1;
// A stored sample count beyond this is a damaged record.
const uint32_t kMostSamples = 1u << 20;
const RGB_Color kObjectSetColor(0, 255, 0);
const double kFirstMinHeight = 10, kFirstMaxHeight = 15, kFirstDistance = 13;
const int32_t kFirstMagic = 1234567;
const double kMinZAngle = -180, kMaxZAngle = 180;
const char* const kDropCommand = "AddRemoveObjectPlaceCommand";
// The default picture, and the tree drawn when it is missing.
const char* const kDefaultIcon = "ObjectSetContentsDefaultIcon.bmp";
const int kTreeIconSide = 64, kTreeLeaves = 50;
const RGB_Color kTreeIconSky(0, 0, 128);
const int kRendererSoftwarePixel = 5;
const unsigned kLostSampleText = 12103, kAlreadyPresentText = 12104, kNotAcceptedText = 12105,
               kReplaceIconText = 12106;
// Message-box flags and answers of the framework (MsgBox.h).
const unsigned long kLostSampleStyle = 1024, kAlreadyPresentStyle = 3074, kNotAcceptedStyle = 0,
                    kReplaceIconStyle = 770;
const unsigned long kAnswerCancel = 2, kAnswerYes = 6;

using LengthTrack = OwnerBoundTrack<GSUSDoubleAnimationTrack, Objcnt_data>;
using AngleTrack = OwnerBoundTrack<GDoubleAnimationTrack, Objcnt_data>;
} // namespace

// The list is shut down here because freeItem is virtual: once the base destructor runs, calls no
// longer reach this class's override and the items could not be deleted as boxes.
BoxesList::~BoxesList()
{
    shut_down();
}

void BoxesList::freeItem(void* item)
{
    delete static_cast<GBox*>(item);
}

void BoxesList::write_item(opstream& os, void* item)
{
    os << *static_cast<GBox*>(item);
}

void* BoxesList::read_item(ipstream& is)
{
    // The box stays in the unique_ptr until the stream has passed its check, so a failed read
    // deletes it instead of leaking it. After release the caller owns it.
    auto box = std::make_unique<GBox>();
    is >> *box;
    is.check();
    return box.release();
}

// The height range has to be set in the initialiser list, since setDefault at the end copies it to
// the widths and lengths: with heights 10 to 15 both of them start as 10 to 15 too.
Objcnt_data::Objcnt_data(ObjectSetContents* owner)
    : m_min_h(kFirstMinHeight), m_max_h(kFirstMaxHeight), m_magic(kFirstMagic),
      m_distance(kFirstDistance), m_picture("noname.bmp"), m_owner(owner)
{
    // The index of a track is part of the stored format: save writes the tracks by position and
    // load reads them back by position, with no name beside them. Reordering these entries would
    // attach stored animations to other fields. Indices 0 to 8 are lengths, 9 to 14 angles.
    m_tracks[0] = std::make_unique<LengthTrack>(
        *this, "Objcnt_data_m_min_h_track",
        TrackAccessors<&Objcnt_data::m_min_h, &Objcnt_data::m_min_h>());
    m_tracks[1] = std::make_unique<LengthTrack>(
        *this, "Objcnt_data_m_max_h_track",
        TrackAccessors<&Objcnt_data::m_max_h, &Objcnt_data::m_max_h>());
    m_tracks[2] = std::make_unique<LengthTrack>(
        *this, "Objcnt_data_m_min_l_track",
        TrackAccessors<&Objcnt_data::m_min_l, &Objcnt_data::m_min_l>());
    m_tracks[3] = std::make_unique<LengthTrack>(
        *this, "Objcnt_data_m_max_l_track",
        TrackAccessors<&Objcnt_data::m_max_l, &Objcnt_data::m_max_l>());
    m_tracks[4] = std::make_unique<LengthTrack>(
        *this, "Objcnt_data_m_min_w_track",
        TrackAccessors<&Objcnt_data::m_min_w, &Objcnt_data::m_min_w>());
    m_tracks[5] = std::make_unique<LengthTrack>(
        *this, "Objcnt_data_m_max_w_track",
        TrackAccessors<&Objcnt_data::m_max_w, &Objcnt_data::m_max_w>());
    m_tracks[6] = std::make_unique<LengthTrack>(
        *this, "Objcnt_data_m_distance_track",
        TrackAccessors<&Objcnt_data::m_distance, &Objcnt_data::m_distance>());
    m_tracks[7] = std::make_unique<LengthTrack>(
        *this, "Objcnt_data_m_min_z_track",
        TrackAccessors<&Objcnt_data::m_min_z, &Objcnt_data::m_min_z>());
    m_tracks[8] = std::make_unique<LengthTrack>(
        *this, "Objcnt_data_m_max_z_track",
        TrackAccessors<&Objcnt_data::m_max_z, &Objcnt_data::m_max_z>());
    m_tracks[9] = std::make_unique<AngleTrack>(
        *this, "Objcnt_data_m_min_X_angle_track",
        TrackAccessors<&Objcnt_data::m_min_X_angle, &Objcnt_data::m_min_X_angle>());
    m_tracks[10] = std::make_unique<AngleTrack>(
        *this, "Objcnt_data_m_max_X_angle_track",
        TrackAccessors<&Objcnt_data::m_max_X_angle, &Objcnt_data::m_max_X_angle>());
    m_tracks[11] = std::make_unique<AngleTrack>(
        *this, "Objcnt_data_m_min_Y_angle_track",
        TrackAccessors<&Objcnt_data::m_min_Y_angle, &Objcnt_data::m_min_Y_angle>());
    m_tracks[12] = std::make_unique<AngleTrack>(
        *this, "Objcnt_data_m_max_Y_angle_track",
        TrackAccessors<&Objcnt_data::m_max_Y_angle, &Objcnt_data::m_max_Y_angle>());
    m_tracks[13] = std::make_unique<AngleTrack>(
        *this, "Objcnt_data_m_min_Z_angle_track",
        TrackAccessors<&Objcnt_data::m_min_Z_angle, &Objcnt_data::m_min_Z_angle>());
    m_tracks[14] = std::make_unique<AngleTrack>(
        *this, "Objcnt_data_m_max_Z_angle_track",
        TrackAccessors<&Objcnt_data::m_max_Z_angle, &Objcnt_data::m_max_Z_angle>());
    setDefault();
}

Objcnt_data::~Objcnt_data() = default;

// Leaves the heights, m_distance, m_magic, the conditions and the tracks as they are. It reads the
// heights, so whoever changes them must do so before calling this.
void Objcnt_data::setDefault()
{
    m_aspectCheckBox = 1;
    m_color = kObjectSetColor;
    m_min_z = m_max_z = 0;
    m_min_w = m_min_l = m_min_h;
    m_max_w = m_max_l = m_max_h;
    m_min_X_angle = m_max_X_angle = m_min_Y_angle = m_max_Y_angle = 0;
    // Turns about z get the full circle while x and y get empty ranges, so by default copies stay
    // upright but face any way.
    m_min_Z_angle = kMinZAngle;
    m_max_Z_angle = kMaxZAngle;
    m_spare[0] = 0;
    m_spare[1] = 1;
    m_persistentRequest = 0;
    m_absolute_scale = 1;
    m_remaining = 1;
}

void Objcnt_data::setOrder(double& a, double& b)
{
    if (a > b)
        std::swap(a, b);
}

// Works on the values of the seven pairs, so a stored range of 15 to 10 becomes 10 to 15. load
// calls it last, because blocks may hold their bounds in either order.
void Objcnt_data::invalidate()
{
    setOrder(m_min_z, m_max_z);
    setOrder(m_min_h, m_max_h);
    setOrder(m_min_w, m_max_w);
    setOrder(m_min_l, m_max_l);
    setOrder(m_min_X_angle, m_max_X_angle);
    setOrder(m_min_Y_angle, m_max_Y_angle);
    setOrder(m_min_Z_angle, m_max_Z_angle);
}

// The order of the writes is the format and must match load, including z, width, length, height
// for the lengths. Colour, distance and seed are left out, as they belong to the gardener and come
// back through mirror_gardener. A field added here needs a higher kParametersVersion and a branch
// in load.
void Objcnt_data::save(opstream& os)
{
    os.writeByte(kParametersVersion);
    os.writeWord(m_aspectCheckBox);
    os << m_min_z << m_max_z << m_min_w << m_max_w << m_min_l << m_max_l << m_min_h << m_max_h;
    os << m_picture;
    os << m_min_X_angle << m_max_X_angle << m_min_Y_angle << m_max_Y_angle << m_min_Z_angle
       << m_max_Z_angle;
    os.writeStreamable(&m_text);
    for (const auto& track : m_tracks)
        os << *track;
    os.writeStreamable(&m_placing);
    os << int(m_absolute_scale);
    os.writeStreamable(&m_distrib);
}

void Objcnt_data::load(ipstream& is)
{
    // The version byte decides which branches below run. A block newer than this code is refused
    // at once, since its layout is unknown.
    const uint8_t version = is.readByte();
    is.check();
    if (version > kParametersVersion)
        throw OldVersionOfClass_Exception(version, "Objcnt_data");
    const uint16_t aspect = is.readWord();
    double lengths[8];
    for (double& v : lengths)
        is >> v;
    GFile picture;
    is >> picture;
    double angles[6];
    for (double& v : angles)
        is >> v;
    is.check();
    is.checkFinite({lengths[0], lengths[1], lengths[2], lengths[3], lengths[4], lengths[5],
                    lengths[6], lengths[7], angles[0], angles[1], angles[2], angles[3], angles[4],
                    angles[5]});
    // Lengths too long for the unit they are read in are refused as the
    // record written of them would be.
    const double scale = GSUSInfo::InputScale();
    for (double& v : lengths)
        v *= scale;
    is.checkFinite({lengths[0], lengths[1], lengths[2], lengths[3], lengths[4], lengths[5],
                    lengths[6], lengths[7]});
    // Ranges, aspect flag and picture are first read into locals and copied over only after the
    // checks, so a damaged record is refused before it has changed these members. The text, tracks
    // and conditions further down are read straight into place.
    m_aspectCheckBox = aspect;
    m_min_z = lengths[0];
    m_max_z = lengths[1];
    m_min_w = lengths[2];
    m_max_w = lengths[3];
    m_min_l = lengths[4];
    m_max_l = lengths[5];
    m_min_h = lengths[6];
    m_max_h = lengths[7];
    m_picture = picture;
    m_min_X_angle = angles[0];
    m_max_X_angle = angles[1];
    m_min_Y_angle = angles[2];
    m_max_Y_angle = angles[3];
    m_min_Z_angle = angles[4];
    m_max_Z_angle = angles[5];
    if (version >= kEmbeddedConditionsVersion)
    {
        is.readStreamable(&m_text);
        for (auto& track : m_tracks)
            is >> *track;
        is.readStreamable(&m_placing);
    }
    else
    {
        // A version 0 block holds no placing conditions, so m_placing keeps the values it had.
        // set_auxiliary comes after the inline load because that load replaces the conditions.
        if (version > 0)
            load_inline_conditions(is, version);
        m_placing.set_auxiliary();
    }
    // Blocks before version 5 hold no such flag and get 0, not the 1 that setDefault gives to a
    // new set.
    m_absolute_scale = version >= 5 ? int32_t(is.readDWord()) : 0;
    // For blocks before version 6 the distribution conditions stay as they were.
    if (version >= 6)
        is.readStreamable(&m_distrib);
    is.check();
    invalidate();
}

void Objcnt_data::load_inline_conditions(ipstream& is, uint8_t version)
{
    // The stored fields go into a copy of the present conditions, so anything the old block
    // doesn't hold keeps its value, and m_placing changes only once the whole block has been read
    // and checked.
    PlacingConditions incoming(m_placing);
    incoming.m_Ignore = int32_t(is.readWord());
    double v[7];
    for (double& x : v)
        is >> x;
    is.check();
    is.checkFinite({v[0], v[1], v[2], v[3], v[4], v[5], v[6]});
    const double scale = GSUSInfo::InputScale();
    // Of the seven numbers only the first two are lengths and take the input scale; the other five
    // are angles and are used as stored.
    incoming.m_MinH = v[0] * scale;
    incoming.m_MaxH = v[1] * scale;
    is.checkFinite({incoming.m_MinH, incoming.m_MaxH});
    incoming.m_MinSlopeAngle = v[2];
    incoming.m_MaxSlopeAngle = v[3];
    if (version >= kAzimuthAsStoredVersion)
    {
        incoming.m_Azimuth = v[4];
        incoming.m_AzimuthRange = v[5];
    }
    else
    {
        // The first version kept the sector by its two bounds.
        incoming.m_Azimuth = std::fabs(v[4] + v[5]) / 2;
        // Bounds of 30 and 90 give an azimuth of (30 + 90) / 2 = 60 and a range of (90 - 30) / 2 =
        // 30, so the range is the half width on either side of the azimuth.
        incoming.m_AzimuthRange = std::fabs(v[5] - v[4]) / 2;
    }
    incoming.m_ExposureThresholdAngle = v[6];
    GText text;
    is.readStreamable(&text);
    if (version >= kInlineTracksVersion)
    {
        // Version 3 stored the block's own fifteen tracks first and then the seven of the
        // conditions, in the order listed below. Changing that list would shift every later track
        // of such a record.
        for (auto& track : m_tracks)
            is >> *track;
        for (GAnimationTrack* track :
             {&incoming.min_h_track(), &incoming.max_h_track(), &incoming.min_slope_track(),
              &incoming.max_slope_track(), &incoming.exposure_track(), &incoming.azimuth_track(),
              &incoming.azimuth_range_track()})
            is >> *track;
    }
    is.check();
    m_text = text;
    m_placing.take(incoming);
}

// Both lists must exist before attach, which walks them to register the samples. Called from a
// constructor, attach is this class's own version, even when a derived class overrides it.
ObjectSetContents::ObjectSetContents()
    : m_locations(new LocationsList), m_boxes(new BoxesList), m_parameters(this)
{
    mirror_gardener();
    attach();
}

ObjectSetContents::ObjectSetContents(StreamableInit init)
    : GardenerContents(init), m_locations(new LocationsList), m_boxes(new BoxesList),
      m_parameters(this)
{
    mirror_gardener();
    attach();
}

// detach resolves to this class's version here, as a derived part is already gone. It must run
// before the members are destroyed, because it removes the hooks that hold a pointer to this set.
ObjectSetContents::~ObjectSetContents()
{
    // The samples go from the cache while the lists still name them.
    detach();
    clear_flip_boards();
}

/// A sample's place and the board made of it.
struct ObjectSetContents::FlipBoardRecord
{
    GObjectPlace place;
    std::unique_ptr<FlipBoard> board;
    // The board is shut down while it is still whole; the unique_ptr deletes it afterwards.
    ~FlipBoardRecord()
    {
        if (board)
            board->shut_down();
    }
};

// The pointer still belongs to the cache and is good only until clear_flip_boards runs; the lock
// covers the search, not the use of the result.
FlipBoard* ObjectSetContents::find_flip_board(const GObjectPlace& place)
{
    GSingleLock lock(m_flipboardLock);
    for (const auto& record : m_flipboards)
        if (record->place == place)
            return record->board.get();
    return nullptr;
}

FlipBoard* ObjectSetContents::flip_board_for(const GObjectPlace& place, bool keep,
                                             const std::function<FlipBoard*()>& make)
{
    // The lock is held while make runs, so two threads that ask for the same place with keep set
    // cannot both build a board: the second waits and finds the first one's. Without keep the
    // cache is not searched at all, and a new board is made for the caller to own.
    GSingleLock lock(m_flipboardLock);
    if (keep)
        for (const auto& record : m_flipboards)
            if (record->place == place)
                return record->board.get();
    FlipBoard* board = make();
    // A null board is not remembered, so the next call for that place tries again.
    if (board && keep)
    {
        auto record = std::make_unique<FlipBoardRecord>();
        record->place = place;
        record->board.reset(board);
        m_flipboards.push_back(std::move(record));
    }
    return board;
}

void ObjectSetContents::prepare_lent_sample(const GObjectPlace& place, G3D_Object* sample,
                                            Projector& projector, RendererType type)
{
    if (int(type) <= int(RendererType::Wireframe) || !sample)
        return;
    // The view port's preview renderer, or the preview renderer itself.
    GRenderer* openGL = nullptr;
    // openGL stays null for software types. A board is still made for them below, just without a
    // display list.
    if (type == RendererType::OpenGL)
    {
        openGL = ViewPortSettings::OpenGLRendererOf(&projector);
        if (!openGL)
            openGL = dynamic_cast<OpenGLRenderer*>(&projector);
    }
    if (!m_useFlipboards)
    {
        // Without flip boards the sample needs preparing for OpenGL only, where its own display
        // list is built.
        if (openGL)
            sample->gl_create_list(*openGL, type);
        return;
    }
    FlipBoard* board = flip_board_for(
        place, true,
        [sample]
        {
            auto board = std::make_unique<FlipBoard>();
            // When the map can't be made, the unique_ptr deletes the half-made board and null goes
            // back, so nothing enters the cache.
            if (!board->CreateMapOn3dObject(sample, RendererType::SoftwarePixel, false, false))
                return static_cast<FlipBoard*>(nullptr);
            return board.release();
        });
    if (board && openGL)
        board->gl_create_list(*openGL, type);
}

void ObjectSetContents::ReportSample(unsigned text, const GObjectPlace& place)
{
    // The name is taken as text and captured by value, because the message is shown on another
    // thread and the place may be gone by then.
    const GString name = place.get_string();
    ViewPortSettings::CallOnRenderingWindowThread(
        [text, name] { GMessageBox(MsgBox::ErrorFlags, g_h3DModule, text, name.c_str()); });
}

int ObjectSetContents::flip_board_count()
{
    GSingleLock lock(m_flipboardLock);
    return int(m_flipboards.size());
}

void ObjectSetContents::clear_flip_boards()
{
    // The records are swapped out under the lock but destroyed after it is released, when gone
    // leaves the function. Other threads wait only for the swap, and no board is shut down with
    // the lock held.
    std::vector<std::unique_ptr<FlipBoardRecord>> gone;
    {
        GSingleLock lock(m_flipboardLock);
        gone.swap(m_flipboards);
    }
}

// Copies one way, from the gardener to the block. It has to run again after reading, since the
// block's record doesn't hold these values.
void ObjectSetContents::mirror_gardener()
{
    m_parameters.m_color = getWireframeColor();
    m_parameters.m_distance = get_distance();
    m_parameters.m_magic = int32_t(get_seed());
    m_parameters.m_owner = this;
}

int ObjectSetContents::nSamples()
{
    return m_locations ? int(m_locations->getCount()) : 0;
}

PlacingConditions ObjectSetContents::getPlacingConditions()
{
    return m_parameters.m_placing;
}

GString ObjectSetContents::get_drop_command_name(DraggedObject&)
{
    return GString(kDropCommand);
}

unsigned char ObjectSetContents::valid_type(DraggedObject& dragged)
{
    // A dragged thing without a class id is refused like one of a wrong class.
    const GMetaClass* meta = dragged.get_object_class_id();
    if (meta && meta->isKindOf(G3D_Object::gMetaClass_))
        return 1;
    GMessageBox(kNotAcceptedStyle, g_h3DModule, kNotAcceptedText);
    return 0;
}

bool ObjectSetContents::check_object(const GObjectPlace& place, G3D_Object* object)
{
    if (!object)
        return false;
    // Samples are tried in index order and the first finding decides. If the place equals sample 0
    // while sample 2 is lost, the question about the copy is asked and its answer returned before
    // sample 2 is looked at. Any answer but cancel accepts the copy.
    for (int i = 0; i < nSamples(); ++i)
    {
        const GObjectPlace& sample = *m_locations->at(i);
        const GString text = sample.get_string();
        if (!ObjectSeedling::Cache.get(sample, this, true))
        {
            GMessageBox(kLostSampleStyle, g_h3DModule, kLostSampleText, text.c_str());
            return false;
        }
        if (sample == place)
            return GMessageBox(kAlreadyPresentStyle, g_h3DModule, kAlreadyPresentText,
                               text.c_str()) != kAnswerCancel;
    }
    return true;
}

// Takes over the icon whatever happens: it is either handed to set_representation_map or deleted,
// so the caller must not use it afterwards.
bool ObjectSetContents::add_object(const GObjectPlace& place, PixelMap* icon)
{
    ObjectSeedling::Cache.registrate(place, this);
    G3D_Object* object = ObjectSeedling::Cache.get(place, this, true);
    if (!check_object(place, object))
    {
        delete icon;
        return false;
    }
    if (Contents::get_representation_map())
    {
        // The order of the tests matters: the question appears only when there is an icon to offer
        // and the set has exactly one sample. With more samples the present picture stays and the
        // new icon is dropped without asking.
        if (icon && nSamples() == 1 &&
            GMessageBox(kReplaceIconStyle, g_h3DModule, kReplaceIconText) == kAnswerYes)
        {
            mark_changed();
            set_representation_map(icon);
        }
        else
            delete icon;
    }
    else if (icon)
        set_representation_map(icon);
    return true;
}

PixelMap* ObjectSetContents::create_representation_map(const GPoint& size)
{
    // The drawn tree is a fallback for when the bitmap can't be loaded; either picture is resized
    // to the size asked.
    PixelMap icon(0, 0, AbstractImage::RGB);
    if (GBitmapStretcher::LoadPixelMap(icon, kDefaultIcon))
        return PixelMapTools::Resize(icon, size.x, size.y, false);
    PixelMap tree(kTreeIconSide, kTreeIconSide, AbstractImage::RGB);
    for (int y = 0; y < kTreeIconSide; ++y)
        for (int x = 0; x < kTreeIconSide; ++x)
            tree.set_rgb_direct(x, y, kTreeIconSky);
    // Red is drawn first: bright for the trunk, dim for the leaves.
    auto shade = [](bool leaf)
    {
        // Red and green are drawn in separate statements to fix their order. As arguments of one
        // call their order would be up to the compiler, and the same random sequence could give
        // other colours.
        const double red = leaf ? (Math::Rand() + 1) * 64 : Math::Rand() * 127 + 128;
        const double green = leaf ? Math::Rand() * 127 + 128 : (Math::Rand() + 1) * 64;
        return RGB_Color(uint8_t(red), uint8_t(green), 0);
    };
    // The trunk is three columns wide, from row 48 up to row 16, each column in a shade of its
    // own.
    for (int x = 31; x <= 33; ++x)
        tree.line(x, 48, x, 16, shade(false), 0);
    for (int i = 0; i < kTreeLeaves; ++i)
    {
        // For a random number from 0 to 1, x lies between 12 and 51 and y between 12 and 32. The
        // widest stroke reaches three pixels to each side, columns 9 to 54, so leaves stay inside
        // the 64-pixel picture.
        const int x = int(Math::Rand() * 38.4 + 12.8);
        const int y = int(Math::Rand() * 19.2 + 12.8);
        tree.line(x - 3, y, x + 3, y, shade(true), 0);
        tree.line(x - 2, y - 1, x + 2, y, shade(true), 0);
        tree.line(x - 2, y + 1, x + 2, y, shade(true), 0);
    }
    return PixelMapTools::Resize(tree, size.x, size.y, false);
}

GBox ObjectSetContents::bounding_box_for(int i)
{
    if (!m_boxes || i < 0 || i >= m_boxes->getCount())
        return GBox();
    return *m_boxes->at(i);
}

// Registers once per index, so a place listed twice is registered twice, and unregister_samples
// gives it up twice. The two must see the same list to stay in balance.
void ObjectSetContents::register_samples(bool load)
{
    for (int i = 0; i < nSamples(); ++i)
    {
        ObjectSeedling::Cache.registrate(*m_locations->at(i), this);
        if (load)
            ObjectSeedling::Cache.get(*m_locations->at(i), this, true);
    }
}

// Finds the samples through m_locations, so it must run before that list is replaced or destroyed.
void ObjectSetContents::unregister_samples()
{
    for (int i = 0; i < nSamples(); ++i)
        ObjectSeedling::Cache.free_object_at(*m_locations->at(i), this);
}

void ObjectSetContents::remove_object(int i)
{
    // An index out of range is ignored and doesn't make the set dirty.
    if (i < 0 || i >= nSamples())
        return;
    set_dirty();
    ObjectSeedling::Cache.free_object_at(*m_locations->at(i), this);
}

void ObjectSetContents::load_samples()
{
    for (int i = 0; i < nSamples(); ++i)
    {
        ObjectData* data = ObjectSeedling::Cache.get_data(*m_locations->at(i), this);
        // Samples already loaded are skipped, so a Plant makes the set dirty only in the call that
        // loads it and not at every drawing.
        if (!data || data->loadedObject())
            continue;
        G3D_Object* object = data->getObject(true);
        if (object && object->isKindOf("Plant"))
            set_dirty();
    }
}

namespace
{
// Counts the attached sets, because MissingObjectHook is shared by them. With two sets the count
// goes 0, 1, 2 and the hook is registered once; it is removed when the count returns to 0.
std::atomic<int> gAttachedSets{0};

/// Every software rendering asks again about missing samples.
void MissingObjectHook(GCallBackReason, void* info, void*)
{
    auto* i = static_cast<ViewPortSettings::Reason_BaseInfo*>(info);
    // The order of the RendererType values matters here: only types after OpenGL switch the
    // warning back on.
    if (i && int(i->renderer_type) > int(RendererType::OpenGL))
        ObjectData::b_show_warning = true;
}

// attach and detach both walk this list, so a reason added here is registered and removed alike.
const GCallBackReason kHookReasons[] = {ViewPortSettings::Reason_DrawBegins,
                                        ViewPortSettings::Reason_DrawObjects,
                                        ViewPortSettings::Reason_DrawEnded};
} // namespace

void ObjectSetContents::attach()
{
    // A second attach without a detach between does nothing; otherwise samples and hooks would be
    // registered twice.
    if (m_attached)
        return;
    register_samples(false);
    // Hooks run on the rendering's thread before or after the objects are
    // drawn, never while threads draw.
    for (GCallBackReason reason : kHookReasons)
        ViewPortSettings::RegisterRenderingHook(reason, &ViewPortHook, this);
    if (gAttachedSets++ == 0)
        ViewPortSettings::RegisterRenderingHook(ViewPortSettings::Reason_DrawBegins,
                                                &MissingObjectHook, nullptr);
    m_attached = true;
}

void ObjectSetContents::detach()
{
    if (!m_attached)
        return;
    // The hooks go before the samples, the reverse of attach, so that ViewPortHook can't ask the
    // cache for samples this set has already given up.
    for (GCallBackReason reason : kHookReasons)
        ViewPortSettings::UnRegisterRenderingHook(reason, &ViewPortHook, this);
    if (--gAttachedSets == 0)
        ViewPortSettings::UnRegisterRenderingHook(ViewPortSettings::Reason_DrawBegins,
                                                  &MissingObjectHook, nullptr);
    unregister_samples();
    m_attached = false;
}

// Runs in three phases: loading as the drawing begins, lending materials and light exclusions when
// the objects are about to be drawn, and taking both back when it has ended. Previews are left out
// of all three.
void ObjectSetContents::ViewPortHook(GCallBackReason reason, void* info, void* data)
{
    auto* i = static_cast<ViewPortSettings::Reason_BaseInfo*>(info);
    if (!i || i->preview)
        return;
    auto* self = static_cast<ObjectSetContents*>(data);
    const int type = int(i->renderer_type);
    const int openGL = int(RendererType::OpenGL);
    if (reason == ViewPortSettings::Reason_DrawBegins)
    {
        // OpenGL drawings load missing samples only when PreloadObjects is on; the types after it
        // do so regardless.
        if (type > openGL || (type == openGL && PreloadObjects))
            self->load_samples();
        return;
    }
    // Boards made by a software drawing serve its seedlings until it ends.
    if (reason == ViewPortSettings::Reason_DrawEnded && type != openGL)
        self->clear_flip_boards();
    if (type < openGL)
        return;
    Area* area = self->get_area();
    if (area && (area->get_hidden_state() || !area->get_area_boundary()))
        return;
    Projector* projector = i->viewport ? ViewPortSettings::ProjectorOf(i->viewport) : nullptr;
    // DrawBegins has returned above, so anything but DrawObjects is the end of the drawing.
    // Materials are set only when there is a projector, but the old ones are restored in either
    // case.
    const bool begin = reason == ViewPortSettings::Reason_DrawObjects;
    if (begin && projector)
        self->set_common_materials(*projector, i->renderer_type);
    else if (!begin)
        self->set_old_materials();
    if (!area)
        return;
    // The samples share the light exclusions of the area's boundary.
    G3D_Object* boundary = area->get_area_boundary();
    const std::vector<G3D_Object*> samples = ObjectSeedling::Cache.objects_of(self);
    for (int l = 0; l < ShadingLight::getCount(); ++l)
    {
        LightSource* light = LightSource::at(l);
        // Lights that don't exclude the boundary are left alone. For the others, the samples are
        // excluded before the objects are drawn and included again afterwards.
        if (!light || !light->isExcluded(boundary))
            continue;
        for (G3D_Object* sample : samples)
            begin ? light->exclude(sample) : light->include(sample);
    }
}

unsigned char ObjectSetContents::must_be_sorted(RendererType type)
{
    if (int(type) != kRendererSoftwarePixel)
        return 0;
    // With flip boards in use the samples needn't be looked at: the answer is yes even for an
    // empty set.
    if (m_useFlipboards)
        return 1;
    for (int i = 0; i < nSamples(); ++i)
    {
        ObjectData* data = ObjectSeedling::Cache.get_data(*m_locations->at(i), this);
        // Asks for the object already loaded and doesn't load one, so a sample not yet loaded has
        // no say in the answer.
        G3D_Object* object = data ? data->loadedObject() : nullptr;
        if (object && object->isKindOf("FlipBoard"))
            return 1;
    }
    return 0;
}

// Changes the heights alone; widths and lengths follow only if setDefault is called afterwards.
void ObjectSetContents::applyMinMaxScale(double min, double max)
{
    m_parameters.m_min_h = min;
    m_parameters.m_max_h = max;
}

SeedlingGenerator* ObjectSetContents::makeSeedlingGenerator()
{
    // A set without samples has nothing to scatter, so callers must expect null.
    return nSamples() > 0 ? new ObjectSeedlingGenerator(this) : nullptr;
}

// The order is the format of version 4 and read follows it step by step: gardener, places, boxes,
// parameters, picture, flip-board flag. The flag is what version 4 added to version 3.
void ObjectSetContents::write(opstream& os)
{
    os.writeByte(kObjectSetVersion);
    GardenerContents::write(os);
    os.writeStreamablePointer(m_locations.get(), true);
    os.writeStreamablePointer(m_boxes.get(), true);
    m_parameters.save(os);
    os.writeStreamablePointer(Contents::get_representation_map(), true);
    os << int(m_useFlipboards);
}

void ObjectSetContents::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    is.check();
    if (version > kObjectSetVersion)
        throw OldVersionOfClass_Exception(version, "ObjectSetContents");
    // The samples read replace those of the set: let the old ones go.
    unregister_samples();
    // Fresh lists are made before anything else is read, because the oldest versions insert into
    // them directly.
    m_locations = std::make_unique<LocationsList>();
    m_boxes = std::make_unique<BoxesList>();
    m_versionRead = version;
    GardenerContents::read(is);
    if (version <= kLastPathsVersion)
    {
        const uint32_t n = is.readDWord();
        is.check();
        // The count is tested before the loop, so a damaged number can't start a huge run of
        // allocations: 1048576 samples pass, one more is refused.
        if (n > kMostSamples)
            throw InvalidPStream_Exception(
                mrv::FieldError("ObjectSetContents", "sample count", n, "is too many samples"));
        for (uint32_t i = 0; i < n; ++i)
        {
            GFile path;
            is >> path;
            is.check();
            m_locations->insert(new GObjectPlace(path.c_str(), 1));
        }
        // In versions 0 and 1 the picture's name lies between the paths and the boxes, so it has
        // to be read here to keep the stream in step.
        if (version <= kLastRelativeHeightsVersion)
            is >> m_parameters.m_picture;
        if (version >= 1)
            for (uint32_t i = 0; i < n; ++i)
                m_boxes->insert(static_cast<GBox*>(m_boxes->read_item(is)));
        else
            for (uint32_t i = 0; i < n; ++i)
            {
                // Read once for its box, beside the cache: the samples are
                // registered there below.
                ObjectData probe(*m_locations->at(long(i)), this, 0);
                G3D_Object* object = probe.getObject(true);
                // A sample that can't be loaded still gets a default box, otherwise the boxes
                // after it would belong to the wrong places.
                m_boxes->insert(new GBox(object ? object->bounding_box() : GBox()));
            }
        is.check();
    }
    if (version <= kLastRelativeHeightsVersion)
    {
        // The relative heights become lengths of the first sample; a set
        // without samples keeps the range it stored.
        if (nSamples() > 0)
        {
            // With a first box 8 high, stored heights of 0.5 to 1.5 become 4 to 12.
            const double z = bounding_box_for(0).getZlen();
            m_parameters.m_min_h *= z;
            m_parameters.m_max_h *= z;
            // A damaged box makes them what no record holds.
            is.checkFinite({m_parameters.m_min_h, m_parameters.m_max_h});
        }
        // Must follow the multiplication: it copies the heights to widths and lengths, which would
        // otherwise keep the relative numbers.
        m_parameters.setDefault();
    }
    else
    {
        if (version >= 3)
        {
            m_locations.reset(ReadOwnedPointerOf<LocationsList>(is));
            m_boxes.reset(ReadOwnedPointerOf<BoxesList>(is));
            // A null list in the record is replaced by an empty one, so get_locations and
            // get_boxes give callers a list after reading.
            if (!m_locations)
                m_locations = std::make_unique<LocationsList>();
            if (!m_boxes)
                m_boxes = std::make_unique<BoxesList>();
        }
        // Version 2 comes here too: its places and boxes were read above, and only its parameters
        // are left.
        m_parameters.load(is);
        if (version >= 3)
            set_representation_map(ReadOwnedPointerOf<PixelMap>(is));
        if (version >= 4)
            m_useFlipboards = int32_t(is.readDWord());
        is.check();
    }
    // Runs after the gardener's part has been read, so the block gets the stored colour, distance
    // and seed.
    mirror_gardener();
    // Registers what the new lists name, making up for the unregister_samples at the start, and
    // loads the samples at once when PreloadObjects is on.
    register_samples(PreloadObjects);
}
