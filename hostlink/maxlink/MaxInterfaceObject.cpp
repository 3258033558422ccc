/*
 * Keeps the objects mirrored from 3ds Max and brings the host into shadow maps and final pictures.
 * ShadowPass notes the map being rendered; the first draw of that pass sends its view to the host
 * and waits, take_depths copies the answer, and at the end of the pass merge_depths folds it into
 * the map. For a final picture, draw only raises the link's merge flag, which the composition
 * filter uses up. Around that merge the chosen lights are exported and their support objects
 * deleted. The link's render lock lets one thread ask while the others wait.
 */
#include "hostlink/maxlink/MaxInterfaceObject.h"

#include "hostlink/maxlink/MaxLinkLog.h"
#include "hostlink/maxlink/MaxObjects.h"
#include "hostlink/maxlink/MaxRendering.h"
#include "hostlink/maxlink/MrvMaxInterface.h"
#include "hostlink/maxlink/ShadowMapFile.h"
#include "hostlink/mix/ImageStreams.h"
#include "hostlink/mix/MixCodes.h"
#include "hostlink/mix/MixObjects.h"

#include "animation/MovieController.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "math/FMatrix.h"
#include "math/Projector.h"
#include "platform/kernel.h"
#include "render/A_Buffer.h"
#include "render/GRenderer.h"
#include "render/RenderingQueue.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/shaders/ShadowsEvaluator.h"

#include <algorithm>
#include <limits>

G_IMPLEMENT_META(MRV_MAX::MaxInterfaceObject, RenderableObject, nullptr)

namespace
{
constexpr const char* kLogObject = "External modules/MIX/MrvMax/MaxInterfaceObject";
constexpr const char* kLightExportName = "MRV_MAX_LightExport";
constexpr const char* kExportPrefix = "MRV_";
/// The depth image's header values, as float bits: 0, 1e20, 1e20.
constexpr std::uint32_t kImageValues[3] = {0x00000000u, 0x60AD78ECu, 0x60AD78ECu};
constexpr std::int32_t kShadowMapFormat = 3;
constexpr int kShadowPassReasons[] = {ShadowMaskCommon::MapRenderingStarts,
                                      ShadowMaskCommon::MapRenderingEnds,
                                      ShadowMaskCommon::MapRendered};

/// Whether the renderer draws a light's depth map (its evaluator is a
/// shadow pass's); a final picture's shades its surfaces, or has none.
bool DrawsDepthMap(const GRenderer& renderer)
{
    // The cast of a null evaluator gives null, so a renderer without one counts as drawing a final
    // picture.
    return dynamic_cast<const ShadowsEvaluator*>(renderer.getEvaluator()) != nullptr;
}

/// Waits for the host's answer while the renderer runs and the link is
/// there; true when it came.
bool AnswerCame(GRenderer& renderer, MrvMaxInterface* link)
{
    // Waits in slices so that an interrupted rendering or a vanished link is noticed after at most
    // one slice. The link is compared before its event is touched.
    while (!renderer.interrupted() && MrvMaxInterface::GetInterface() == link)
        if (WaitForSingleObject(link->m_RenderDone, MRV_MAX::MaxInterfaceObject::kWaitSlice) ==
            WAIT_OBJECT_0)
            return true;
    return false;
}
} // namespace

namespace MRV_MAX
{
void (*MaxInterfaceObject::gScheduleFilterInsert)(MaxInterfaceObject&) = nullptr;

// ---- the collection -----------------------------------------------------------------

void MaxObjectCollection::write(opstream& os)
{
    os.writeByte(0);
    GCollection::write(os);
}

void MaxObjectCollection::read(ipstream& is)
{
    is.readByte();
    GCollection::read(is);
    // read_item answers null for entries that are not mirrored objects; packing removes them, so
    // later loops can use object(i) unchecked.
    pack();
}

void MaxObjectCollection::freeItem(void* item)
{
    // The collection stores the MaxObject part, but it is the whole scene object that has to be
    // condemned.
    if (auto* object = static_cast<MaxObject*>(item))
        object->scene_object().condemn();
}

void MaxObjectCollection::write_item(opstream& os, void* item)
{
    os.writeByte(0);
    auto* object = static_cast<MaxObject*>(item);
    // The scene object is written in place of its MaxObject part; read_item casts back to that
    // part.
    os.writeStreamablePointer(object ? &object->scene_object() : nullptr, false);
}

void* MaxObjectCollection::read_item(ipstream& is)
{
    is.readByte();
    GStreamable* object = is.readPointer();
    auto* part = g_cast<MaxObject>(object);
    // A scene object without the mirrored part has no place here: it is condemned and its entry
    // becomes null.
    if (object && !part)
        if (auto* scene = g_cast<G3D_Object>(object))
            scene->condemn();
    return part;
}

// ---- the object ---------------------------------------------------------------------

MaxInterfaceObject::MaxInterfaceObject()
{
    // The callbacks carry this pointer, so the destructor has to unregister the same reason,
    // function and pointer.
    for (int reason : kShadowPassReasons)
        ShadowMaskCommon::RegisterCallback(reason, &ShadowPass, this);
}

MaxInterfaceObject::~MaxInterfaceObject()
{
    // Unregistered first, so that no shadow pass calls into an object already being taken apart.
    for (int reason : kShadowPassReasons)
        ShadowMaskCommon::UnRegisterCallback(reason, &ShadowPass, this);
    m_ExportLightList.clear();
    m_Objects.pack();
    // Each mirrored object lets go of this owner before the collection is shut down, or it would
    // keep a pointer to a destroyed object.
    for (long i = 0; i < m_Objects.getCount(); ++i)
        m_Objects.object(i)->release_owner(this);
    m_Objects.shut_down();
}

void MaxInterfaceObject::ShadowPass(GCallBackReason reason, void* info, void* data)
{
    auto* self = static_cast<MaxInterfaceObject*>(data);
    const auto* pass = static_cast<const ShadowMaskCommon::MapRendering*>(info);
    // A map counts only when it has a depth matrix or an A-buffer; otherwise the pass is treated
    // as having no map.
    FMatrix* map = pass && pass->map && (pass->map->matrix || pass->map->abuffer)
                       ? &pass->map->depths()
                       : nullptr;
    if (int(reason) == ShadowMaskCommon::MapRenderingStarts && map)
    {
        // The start of a pass records the whole map's view, the place to merge into and an open
        // request, which the draws of that pass then find. Depths left from an earlier pass are
        // dropped first.
        self->m_ShadowView = pass->map->projector.getProjectorInfo();
        self->m_MaxDepths.clear();
        self->m_ShadowTarget = map;
        self->m_ShadowCoverage = pass->map->abuffer.get();
        self->m_ShadowTargetSet = true;
        return;
    }
    // Merges only into the map whose start was recorded; the end of another map adds nothing.
    if (int(reason) == ShadowMaskCommon::MapRenderingEnds && map && map == self->m_ShadowTarget)
        self->merge_depths(*map, self->m_ShadowCoverage);
    // Reached by all but an accepted start: an end, merged or not, the MapRendered notice and a
    // start without a usable map all drop the state of the pass.
    self->m_MaxDepths.clear();
    self->m_ShadowTarget = nullptr;
    self->m_ShadowCoverage = nullptr;
    self->m_ShadowTargetSet = false;
}

void MaxInterfaceObject::write(opstream& os)
{
    os.writeByte(kVersion);
    RenderableObject::write(os);
    os.writeDWord(m_RenderInMax ? 1 : 0);
    // Fills the field that read skips for version 8; leaving it out would shift everything after
    // it.
    os.writeDWord(0);
    m_Objects.write(os);
    os.writeDWord(m_ExportLights ? 1 : 0);
    os.writeDWord(std::uint32_t(m_ExportLightList.size()));
    // A light that is gone is still written, as a null pointer, so the count above holds.
    for (const GPointer& light : m_ExportLightList)
        os.writeStreamablePointer(dynamic_cast<GStreamable*>(light.get()), false);
    os << m_ShadowBias;
}

void MaxInterfaceObject::read(ipstream& is)
{
    const std::uint8_t version = is.readByte();
    // A newer layout cannot be followed, so reading stops before any field is taken.
    if (version > kVersion)
        throw OldVersionOfClass_Exception(version, "MRV_MAX::MaxInterfaceObject");
    if (version <= 1)
        G3D_Object::read(is);
    else
        RenderableObject::read(is);
    // The first interface object read becomes the link's object; later ones do not displace it.
    if (MrvMaxInterface* link = MrvMaxInterface::GetInterface(); link && !link->GetLinkObject())
        link->SetLinkObject(this);
    if (version >= 1)
    {
        // The bytes before the collection differ by version: 10 for versions 1 and 2 (7 skipped,
        // the switch, a word), 14 for 3 to 5, 6 for version 6, 4 for version 7 and 8 for version
        // 8. Version 6 holds no switch, so m_RenderInMax keeps its value.
        if (version <= 5)
        {
            std::uint8_t old[7];
            is.readBytes(old, sizeof old);
            m_RenderInMax = is.readByte() != 0;
            is.readWord();
            if (version >= 3)
                is.readDWord();
        }
        else if (version == 6)
        {
            is.readWord();
            is.readDWord();
        }
        else
        {
            m_RenderInMax = is.readDWord() != 0;
            if (version == 8)
                is.readDWord();
        }
        m_Objects.read(is);
        for (long i = 0; i < m_Objects.getCount(); ++i)
            m_Objects.object(i)->store_owner(this);
    }
    if (version >= 4)
    {
        m_ExportLights = is.readDWord() != 0;
        // The count comes from the stream and is checked before the loop: 1000 lights with 200
        // bytes left are refused.
        const std::uint32_t n = is.readDWord();
        // Each pointer takes a byte at least.
        if (n > std::uint32_t(std::max(0L, is.bytesLeft())))
            throw InvalidPStream_Exception();
        m_ExportLightList.clear();
        for (std::uint32_t i = 0; i < n; ++i)
            m_ExportLightList.emplace_back(is.readPointer());
    }
    // Records before version 5 have no bias and get 1.0.
    m_ShadowBias = 1.0;
    if (version >= 5)
        is >> m_ShadowBias;
    // For version 6 the stored export switch is read to keep the stream in step, then overruled.
    if (version == 6)
        m_ExportLights = false;
    if (version < kVersion && gScheduleFilterInsert)
        gScheduleFilterInsert(*this);
}

void MaxInterfaceObject::scale_changed(double, double)
{
    MrvMaxInterface* link = MrvMaxInterface::GetInterface();
    if (!link || !link->PartnerWindow())
        return;
    // With a host connected, the mirrored objects are asked for afresh when the scale changes, and
    // the view is redrawn.
    update_all_objects();
    draw_view();
}

// ---- mirrored objects ---------------------------------------------------------------

int MaxInterfaceObject::add_object(MaxObject* object)
{
    // Packed first so that the index returned counts live entries only.
    m_Objects.pack();
    if (!object)
        return -1;
    const long at = m_Objects.indexOf(object);
    // An object already in the collection keeps its place and its owner; it is not inserted twice.
    if (at >= 0)
        return int(at);
    const long index = m_Objects.insert(object);
    object->set_owner(this);
    return int(index);
}

int MaxInterfaceObject::remove_object(MaxObject* object)
{
    m_Objects.pack();
    const long at = m_Objects.indexOf(object);
    if (at < 0)
        return -1;
    m_Objects.at_remove(at);
    object->release_owner(this);
    // The index is the one the object had before it was taken out; later entries have moved down
    // by one.
    return int(at);
}

void MaxInterfaceObject::collect_objects_of_kind(std::vector<MaxObject*>& out, int kind, bool clear)
{
    m_Objects.pack();
    if (clear)
        out.clear();
    for (long i = 0; i < m_Objects.getCount(); ++i)
        if (m_Objects.object(i)->kind() == kind)
            out.push_back(m_Objects.object(i));
}

bool MaxInterfaceObject::update_all_objects()
{
    m_Objects.pack();
    bool all = true;
    // Counts down and tests i against the count again, so the loop stays in range if an Update
    // shortens the collection. One failure does not keep the rest from being updated.
    for (long i = m_Objects.getCount() - 1; i >= 0; --i)
        if (i < m_Objects.getCount() && !m_Objects.object(i)->Update())
            all = false;
    return all;
}

// ---- the shadow pass ----------------------------------------------------------------

bool MaxInterfaceObject::can_render_in_max(GRenderer& renderer, RendererType type) const
{
    // Needs a connected host, a running renderer with output, a type above OpenGL and the object's
    // switch on, and is refused while the host's own rendering is under way.
    MrvMaxInterface* link = MrvMaxInterface::GetInterface();
    if (!link || !link->PartnerWindow() || renderer.interrupted() || !renderer.getIO() ||
        int(type) <= int(RendererType::OpenGL) || !m_RenderInMax || m_HostRendering)
        return false;
    // With an evaluator set, a recorded shadow map is needed, and the SoftwarePixel type also
    // needs a pending merge request.
    if (renderer.getEvaluator())
    {
        if (type == RendererType::SoftwarePixel && !link->m_MergeRequested)
            return false;
        if (!m_ShadowTarget)
            return false;
    }
    // Goes false once the pass has made its request, which turns away its later draws.
    return m_ShadowTargetSet;
}

void InterfaceObjectRQElement::calculate_params(GRenderer& renderer)
{
    G3D_RQElement::calculate_params(renderer);
    // Set after the base, which would otherwise leave its own computed distance in place.
    set_distance(kDistance);
}

void MaxInterfaceObject::collect_objects_for_draw(RenderingQueue& queue, GRenderer&,
                                                  RendererType type, unsigned flags)
{
    queue.insert_element(new InterfaceObjectRQElement(this, type, flags));
}

void MaxInterfaceObject::draw(GRenderer& renderer, RendererType type)
{
    MrvMaxInterface* link = MrvMaxInterface::GetInterface();
    // A final picture drawn with the object (a renderer that draws no
    // light's depth map) asks the composition filter for a merge with 3ds
    // Max once it is finished.
    if (link && link->PartnerWindow() && !DrawsDepthMap(renderer) && renderer.getIO() &&
        !renderer.interrupted() && IsSoftware(type) && m_RenderInMax && !m_HostRendering)
    {
        // Only the flag is raised here; the host is asked later, when the filter's second pass
        // gets the finished picture.
        link->m_MergeRequested = 1;
        return;
    }
    if (!can_render_in_max(renderer, type))
        return;
    // A zero timeout makes this a mere try, so the thread that finds the lock free is the one to
    // ask.
    if (!link->m_RenderLock.lock(0))
    {
        // Another thread asks 3ds Max for this very view: wait for it.
        link->m_RenderLock.lock();
        // Released at once: the lock was taken only to wait, and the holder's request covers the
        // whole map.
        link->m_RenderLock.unlock();
        return;
    }
    try
    {
        // One request for each shadow pass, whichever thread comes later.
        if (m_ShadowTargetSet)
            render_in_max(renderer);
    }
    catch (...)
    {
        // The exception ends here so that the unlock below runs; otherwise the threads waiting for
        // the lock would never go on.
        MAXLINK_LOG(kLogObject, "ERROR! MaxInterfaceObject::draw throws exception");
    }
    link->m_RenderLock.unlock();
}

void MaxInterfaceObject::render_in_max(GRenderer& renderer)
{
    MrvMaxInterface* link = MrvMaxInterface::GetInterface();
    MsgBox::put_information("%s", "Rendering in 3DStudio MAX");
    FMatrix* target = m_ShadowTarget;
    // A shadow pass asks for the whole map, whatever band this thread draws.
    const ProjectorInfo info = target ? m_ShadowView : renderer.getProjectorInfo();
    const int width = info.getXResolution(), height = info.getYResolution();
    if (width <= 0 || height <= 0)
        return;
    Projector projector;
    projector.setProjectorInfo(info);
    mix::MXC_RenderData data = MaxRendering::RenderDataOf(projector);
    data.m_MapFormat = target ? kShadowMapFormat : 0;
    mix::ZBuffer_Info request;
    request.m_Info.m_Width = width;
    request.m_Info.m_Height = height;
    request.m_Info.m_MappingName = mix::CopyOf(mix::kRenderStreamName);
    std::copy(std::begin(kImageValues), std::end(kImageValues), request.m_Info.m_Values);
    mix::ZBF_ImageStream image(request.m_Info, mix::FileMapStream::CreateShared);
    if (image.Create() != 0 || !image.WriteFileHeader() || !image.WriteInfoHeader())
        return;
    // Pixels 3ds Max leaves stay empty rather than at depth 0.
    const mix::ZBF_Pixel empty{std::numeric_limits<float>::max(), 0, 0, 0, 0};
    // Each pixel is filled beforehand, because the host may write only those its objects cover.
    image.SeekToPixel(0, 0);
    for (long k = 0; k < long(width) * long(height); ++k)
        if (!image.WriteRecord(empty))
            return;
    // The link gets the address of a local stream, so it has to be withdrawn before this method
    // returns.
    link->m_ZImage = &image;
    // Result and event are reset before the request goes out; a signal left from an earlier
    // request would end the wait at once.
    link->m_HostResult = 0;
    ResetEvent(link->m_RenderDone);
    // Waits only when the request was accepted; a failed one goes straight to the cleanup.
    const bool answered = link->BeforeRender(data, &request) && AnswerCame(renderer, link);
    // The link may have gone during the wait, so its field is touched only if it is still the
    // current one.
    if (MrvMaxInterface::GetInterface() == link)
        link->m_ZImage = nullptr;
    if (answered && link->m_HostResult == 0 && target)
        take_depths(image, width, height);
    // After a shadow request this is false whether or not the host answered, so the other threads
    // of the pass do not repeat it.
    m_ShadowTargetSet = target == nullptr;
}

void MaxInterfaceObject::take_depths(mix::FileMapStream& stream, int width, int height)
{
    auto& image = static_cast<mix::ZBF_ImageStream&>(stream);
    // The host answers in the same shared image, so the headers are read again instead of relying
    // on those written before.
    if (image.ReadHeaders() != 0)
        return;
    // The size the answer's own header gives.
    std::int32_t answeredWidth = 0, answeredHeight = 0;
    image.Seek(mix::ImageStream::kFileHeaderBytes, 0);
    if (!image.ReadInt32(answeredWidth) || !image.ReadInt32(answeredHeight) ||
        answeredWidth != width || answeredHeight != height)
        return;
    // Filled as a local and moved into the member at the end, so a failed read never leaves half
    // an answer to merge. Rows lie one after another: at width 640, pixel x 5, y 2 is entry 1285.
    std::vector<MaxPixel> depths(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
    {
        if (!image.SeekToPixel(0, y))
            return;
        for (int x = 0; x < width; ++x)
        {
            mix::ZBF_Pixel pixel;
            if (!image.ReadRecord(pixel))
                return;
            depths[std::size_t(y) * std::size_t(width) + std::size_t(x)] = {
                pixel.depth, pixel.red, pixel.green, pixel.blue, pixel.transparency};
        }
    }
    m_MaxDepths = std::move(depths);
    m_MaxWidth = width;
    m_MaxHeight = height;
}

void MaxInterfaceObject::merge_depths(FMatrix& depths, A_Buffer* coverage)
{
    if (m_MaxDepths.empty())
        return;
    // The matrix is indexed by x first, so its row count bounds x and its column count y. The
    // smaller sizes keep both buffers in range when they differ.
    const long columns = std::min<long>(depths.getRows(), m_MaxWidth);
    const long rows = std::min<long>(depths.getCols(), m_MaxHeight);
    for (long y = 0; y < rows; ++y)
        for (long x = 0; x < columns; ++x)
        {
            const MaxPixel& p =
                m_MaxDepths[std::size_t(y) * std::size_t(m_MaxWidth) + std::size_t(x)];
            // An A-buffer takes the pixel with its color and transparency, while a plain matrix
            // keeps the nearer depth: 12.5 in the map and 10 from the host give 10, and an empty
            // host pixel changes nothing.
            if (coverage)
            {
                // Pixels 3ds Max left keep the empty depth and add nothing.
                if (p.depth < std::numeric_limits<float>::max())
                    coverage->PutRGBAPixel(x, y, p.depth,
                                           RGBA_Color(p.red, p.green, p.blue, p.transparency));
            }
            else if (p.depth < depths[x][y])
                depths[x][y] = p.depth;
        }
    // Emptied so that the same answer cannot be merged a second time.
    m_MaxDepths.clear();
}

// ---- light export -------------------------------------------------------------------

bool MaxInterfaceObject::is_export_light(const LightSource* light) const
{
    if (!light)
        return false;
    // The stored pointers are cast to LightSource before comparing, as the base they are held by
    // may have another address. Entries whose light is gone cast to null and are passed over.
    for (const GPointer& p : m_ExportLightList)
        if (auto* l = dynamic_cast<const LightSource*>(p.get()); l && l == light)
            return true;
    return false;
}

void MaxInterfaceObject::FillLightRecord(UniformLightSource3D& light, double bias,
                                         mix::MIX_UniLight& r)
{
    r.m_ObjectId = 0;
    // The record covers a single frame, the current one; without a movie controller its frame
    // fields stay as they were.
    if (const MovieController* c = MovieController::Get())
        r.m_FirstFrame = r.m_LastFrame = std::int32_t(c->getCurrentFrame());
    const RGB_Color color = light.getLightColor();
    // Channels go from 0 to 255 into 0 to 1: 255 becomes 1.0 and 51 becomes 0.2.
    r.m_Color = Vector3D(color.red / 255.0, color.green / 255.0, color.blue / 255.0);
    r.m_Intensity = float(light.getIntensity());
    r.m_Position = light.make_global().get_shift();
    r.m_Direction = light.get_dir();
    r.m_HotSpot = float(light.getHotspot());
    r.m_FallOff = float(light.getFalloff());
    r.m_Targeted = light.get_targeted() ? 1 : 0;
    // A light type beyond Spot is not passed on; the record keeps the type it had.
    if (light.getLightType() <= UniformLightSource3D::Spot)
        r.m_LightType = std::int32_t(light.getLightType());
    // The bias of the light's first shadow map wins; the page's bias serves only lights that have
    // no map.
    const ShadowMaskCommon* first =
        light.get_shadows().getCount() > 0 ? light.shadowMap(0) : nullptr;
    r.m_ShadowBias = float(first ? first->get_bias() : bias);
}

std::string MaxInterfaceObject::ExportName(UniformLightSource3D& light)
{
    // A mirrored light goes back under its 3ds Max name. Others get the prefix, so the label Key
    // gives MRV_Key and a missing label just MRV_.
    if (const auto* mirrored = g_cast<MaxObject>(static_cast<Projector_Manager*>(&light)))
        return mirrored->max_name();
    const char* label = light.get_label();
    return std::string(kExportPrefix) + (label ? label : "");
}

bool MaxInterfaceObject::export_light(UniformLightSource3D& light)
{
    if (!light.isOn() || !light.isShadow())
        return false;
    MrvMaxInterface* link = MrvMaxInterface::GetInterface();
    if (!link)
        return false;
    mix::MIX_UniLight record;
    FillLightRecord(light, m_ShadowBias, record);
    const shm::Prepared prepared = shm::Prepare(light);
    // The mapping's size is passed as 32 bits, so larger data is refused before the cast could cut
    // it short.
    if (!prepared.complete || prepared.size > 0xFFFFFFFFu)
        return false;
    // The stream stays in scope through the ExportLight call, so the named mapping exists while
    // the link passes its name on.
    mix::FileMapStream maps(nullptr, mix::FileMapStream::CreateShared, std::uint32_t(prepared.size),
                            kLightExportName);
    if (maps.Create() != mix::FileMapStream::NoError || !shm::Write(maps, prepared))
        return false;
    return link->ExportLight(record, kLightExportName, ExportName(light).c_str(),
                             std::int32_t(prepared.size));
}

bool MaxInterfaceObject::export_lights()
{
    // With the switch off there is nothing to do, and lights already sent are not sent again until
    // finish_light_export clears the flag.
    if (!m_ExportLights || m_LightsExported)
        return true;
    // Entries that are gone or are not uniform lights are skipped, and a light that fails does not
    // stop the next.
    for (const GPointer& p : m_ExportLightList)
        if (auto* light = dynamic_cast<UniformLightSource3D*>(p.get()))
            export_light(*light);
    m_LightsExported = true;
    return true;
}

void MaxInterfaceObject::finish_light_export()
{
    MrvMaxInterface* link = MrvMaxInterface::GetInterface();
    if (!link || !link->PartnerWindow() || !m_LightsExported)
        return;
    // The support objects are deleted before the flag is cleared, and the next merge exports the
    // lights anew.
    link->DeleteSupportObj();
    m_LightsExported = false;
}
} // namespace MRV_MAX
