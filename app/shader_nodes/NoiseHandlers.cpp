/*
 * Connects the noise shader classes with their property editor nodes, choosing each node's page
 * and child nodes. A node's set_object passes an object on only when it fits the node's class, and
 * null otherwise; later calls test the held object again before using it. Page data runs through
 * get_data and set_data, where only the location disturber has a value of its own to translate.
 * collect_subnodes then builds the children: parameter and gradient nodes by class name, the
 * amplitude node directly. The 3-D nodes reuse the 2-D code through virtual functions and replace
 * just the class test, the handler name and, for textures, the object filter.
 */
#include "app/shader_nodes/NoiseHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackDividers.h"
#include "app/shader_nodes/PhotometryHandlers.h"
#include "image/ColorCollections.h"
#include "scene3d/shaders/ColorDeviation.h"
#include "scene3d/shaders/NewNoiseData.h"
#include "scene3d/shaders/NoiseFunction.h"
#include "scene3d/shaders/NoisyShaders.h"

// Each of these names GEditorHandler as the meta parent, even where the C++ base is a nearer class
// such as NoisyShaderHandler or a 2-D handler.
G_IMPLEMENT_META(GNoisyTexture2DHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(GNoisyOpacity2DHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(GNoisyTexture3DHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(GNoisyOpacity3DHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(GNoisyBumping2DHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(GNoisyBumping3DHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(GLocationDisturberHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(NoisyBumpingAmplitudeHandler, GEditorHandler, &g_hAppModule)

namespace
{
// The registrators are static objects that exist for their constructors; each pairs a handler's
// meta class with that of the shader it edits. The amplitude handler has no entry because the bump
// node creates it itself.
const GEditorRegistrator gNoisyTexture2DEditor(&GNoisyTexture2DHandler::gMetaClass_,
                                               &NoisyTexture2D::gMetaClass_);
// The opacity handler inherits the NoisyTexture2D test, so an opacity shader is kept only if
// g_cast accepts it as that texture class.
const GEditorRegistrator gNoisyOpacity2DEditor(&GNoisyOpacity2DHandler::gMetaClass_,
                                               &NoisyOpacity2D::gMetaClass_);
const GEditorRegistrator gNoisyTexture3DEditor(&GNoisyTexture3DHandler::gMetaClass_,
                                               &NoisyTexture3D::gMetaClass_);
const GEditorRegistrator gNoisyOpacity3DEditor(&GNoisyOpacity3DHandler::gMetaClass_,
                                               &NoisyOpacity3D::gMetaClass_);
const GEditorRegistrator gNoisyBumping2DEditor(&GNoisyBumping2DHandler::gMetaClass_,
                                               &NoisyBumping2D::gMetaClass_);
const GEditorRegistrator gNoisyBumping3DEditor(&GNoisyBumping3DHandler::gMetaClass_,
                                               &NoisyBumping3D::gMetaClass_);
const GEditorRegistrator gLocationDisturberEditor(&GLocationDisturberHandler::gMetaClass_,
                                                  &LocationDisturber::gMetaClass_);

/// The nature editors' nodes of the noise generator and the gradient.
constexpr const char* kNoise2DHandler = "Noise2DParametresHandler";
constexpr const char* kNoise3DHandler = "Noise3DParametresHandler";
constexpr const char* kGradientHandler = "GGradientHandler";

/// The amplitude page shows the bump value in thousandths.
constexpr double kNoisyBumpScale = 1000.0;
// The largest finite float; used with both signs it lets the amplitude curve take any finite
// float.
constexpr double kNoisyLargestFloat = 3.4028234663852886e38;

const PageTable kNoisyTextureTable{"NoisyTexturePEPage", IDD_NOISY_TEXTURE_PAGE, {}, {}};
const PageTable kNoisyBumpingTable{"NoisyBumpingPEPage", IDD_NOISY_BUMPING_PAGE, {}, {}};
// The only one of the three tables with a field. Its radio number is translated to and from the
// shake type by the disturber's set_data and get_data.
const PageTable kLocationDisturberTable{"LocationDisturberPEPage",
                                        IDD_LOCATION_DISTURBER_PAGE,
                                        {{PageField::Radio, IDC_LD_PARAMETRIC}},
                                        {}};

// Null means either that the object is no NoisyTexture2D or that the texture has no deviation, so
// callers need a single test for both.
NewColorDeviation2D* DeviationOf(GObject* object)
{
    auto* texture = g_cast<NoisyTexture2D>(object);
    return texture ? texture->get_deviation() : nullptr;
}
} // namespace

MRV_IMPLEMENT_TABLE_PAGE(NoisyTexturePEPage, kNoisyTextureTable)
MRV_IMPLEMENT_TABLE_PAGE(NoisyBumpingPEPage, kNoisyBumpingTable)
MRV_IMPLEMENT_TABLE_PAGE(LocationDisturberPEPage, kLocationDisturberTable)

// ---------------------------------------------------------------- the common node

PEPage* NoisyShaderHandler::get_editor(CWnd* parent)
{
    return make_page(parent);
}

// The page kind and the held object are checked before the base call, so a foreign page or an
// object of another class yields 0 with nothing exchanged.
int NoisyShaderHandler::get_data(PEPage& page)
{
    if (!dynamic_cast<TablePEPage*>(&page) || !edits(get_object()))
        return 0;
    return GEditorHandler::get_data(page);
}

void NoisyShaderHandler::set_data(PEPage& page)
{
    if (dynamic_cast<TablePEPage*>(&page) && edits(get_object()))
        GEditorHandler::set_data(page);
}

// The object is tested before the handler is created, so a missing generator or gradient simply
// leaves its node out. A child that was made is handed to the collection.
void NoisyShaderHandler::AddChild(GEditorHandlerCollection& children, const char* handlerClass,
                                  GObject* object)
{
    if (!object)
        return;
    if (GEditorHandler* child = GEditorHandler::CreateByClassName(handlerClass, object))
        children.insert(child);
}

// ---------------------------------------------------------------- noise textures

PEPage* GNoisyTexture2DHandler::make_page(CWnd* parent) const
{
    return NoisyTexturePEPage::Make(parent);
}

bool GNoisyTexture2DHandler::edits(GObject* object) const
{
    return g_cast<NoisyTexture2D>(object) != nullptr;
}

// Virtual so that collect_subnodes serves the 3-D nodes as well, which only supply another class
// name.
const char* GNoisyTexture2DHandler::noise_handler() const
{
    return kNoise2DHandler;
}

// An unsuitable object reaches the base as null instead of being ignored.
void GNoisyTexture2DHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(edits(object) && DeviationOf(object) ? object : nullptr);
}

// The noise function may be absent on its own: a deviation with a gradient but no noise function
// still gets its gradient node. The insertion order puts the noise parameters before the gradient.
void GNoisyTexture2DHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    NewColorDeviation2D* deviation = DeviationOf(get_object());
    if (!deviation)
        return;
    NoiseFunction* noise = deviation->get_noise_data();
    AddChild(children, noise_handler(), noise ? noise->get_parameters() : nullptr);
    AddChild(children, kGradientHandler, deviation->get_color_data());
}

bool GNoisyTexture3DHandler::edits(GObject* object) const
{
    return g_cast<NoisyTexture3D>(object) != nullptr;
}

const char* GNoisyTexture3DHandler::noise_handler() const
{
    return kNoise3DHandler;
}

// The class test alone is not enough: a 3-D texture with a 2-D deviation is refused too, since
// collect_subnodes would hand its parameters to the 3-D parameter node. DeviationOf goes through
// NoisyTexture2D, so the object must pass that cast as well.
void GNoisyTexture3DHandler::set_object(GObject* object)
{
    const bool deep = edits(object) && g_cast<NewColorDeviation3D>(DeviationOf(object));
    GEditorHandler::set_object(deep ? object : nullptr);
}

// ---------------------------------------------------------------- noise bumps

PEPage* GNoisyBumping2DHandler::make_page(CWnd* parent) const
{
    return NoisyBumpingPEPage::Make(parent);
}

bool GNoisyBumping2DHandler::edits(GObject* object) const
{
    return g_cast<NoisyBumping2D>(object) != nullptr;
}

const char* GNoisyBumping2DHandler::noise_handler() const
{
    return kNoise2DHandler;
}

// Noise data is not required here, unlike the deviation of the textures, because the amplitude
// child needs only the shader.
void GNoisyBumping2DHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(edits(object) ? object : nullptr);
}

void GNoisyBumping2DHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    auto* bump = g_cast<NoisyBumping2D>(get_object());
    if (!bump)
        return;
    // The bump's noise data is passed as the child's object directly, without the get_parameters
    // step of the textures. If it is null, only this child is left out.
    AddChild(children, noise_handler(), bump->get_noise_data());
    auto* amplitude = new NoisyBumpingAmplitudeHandler;
    // The amplitude node edits the same shader as its parent, as the bump value lives there. It
    // receives the object before it goes into the collection.
    amplitude->set_object(bump);
    children.insert(amplitude);
}

// set_object and collect_subnodes are inherited, so a 3-D bump must also pass the NoisyBumping2D
// cast to get children.
bool GNoisyBumping3DHandler::edits(GObject* object) const
{
    return g_cast<NoisyBumping3D>(object) != nullptr;
}

const char* GNoisyBumping3DHandler::noise_handler() const
{
    return kNoise3DHandler;
}

// ---------------------------------------------------------------- location disturber

PEPage* GLocationDisturberHandler::make_page(CWnd* parent) const
{
    return LocationDisturberPEPage::Make(parent);
}

bool GLocationDisturberHandler::edits(GObject* object) const
{
    return g_cast<LocationDisturber>(object) != nullptr;
}

// A disturber without a noise function is turned down, since its only child edits that function's
// parameters.
void GLocationDisturberHandler::set_object(GObject* object)
{
    auto* disturber = g_cast<LocationDisturber>(object);
    GEditorHandler::set_object(disturber && disturber->get_noise() ? object : nullptr);
}

void GLocationDisturberHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    auto* disturber = g_cast<LocationDisturber>(get_object());
    if (disturber && disturber->get_noise())
        AddChild(children, kNoise2DHandler, disturber->get_noise()->get_parameters());
}

void GLocationDisturberHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<LocationDisturberPEPage*>(&base);
    auto* disturber = g_cast<LocationDisturber>(get_object());
    PageValue* shake = page ? page->value_of(IDC_LD_PARAMETRIC) : nullptr;
    if (!shake || !disturber)
        return;
    // LocationShake selects radio 1 and any other type radio 0. The number is stored before the
    // base call, so the base works with the current value.
    shake->number = disturber->get_shake_type() == LocationDisturber::LocationShake ? 1 : 0;
    GEditorHandler::set_data(base);
}

int GLocationDisturberHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<LocationDisturberPEPage*>(&base);
    auto* disturber = g_cast<LocationDisturber>(get_object());
    // The base call comes first, and when it returns 0 the shader keeps its shake type.
    if (!page || !disturber || !GEditorHandler::get_data(base))
        return 0;
    // Only 1 means LocationShake; any other number, not just 0, becomes TextureShake.
    const bool location = page->value_of(IDC_LD_PARAMETRIC)->number == 1;
    disturber->set_shake_type(location ? LocationDisturber::LocationShake
                                       : LocationDisturber::TextureShake);
    return 1;
}

// ---------------------------------------------------------------- bump amplitude

const PageTable& NoisyBumpingAmplitudeHandler::page_table() const
{
    return BumpingAmplitudePEPage::Table();
}

// The list is built on the first call and shared by all nodes of this class, so the lambdas
// capture nothing and receive the object as an argument. A bump value of 0.25 shows as 250, and
// entering 250 stores 250 / 1000 = 0.25.
const std::vector<PageBinding>& NoisyBumpingAmplitudeHandler::bindings() const
{
    static const std::vector<PageBinding> list = []
    {
        PageBinding b{IDC_BUMP_AMPLITUDE};
        b.get = [](GObject& o) { return Edited(o).get_bump_value() * kNoisyBumpScale; };
        b.set = [](GObject& o, double v) { Edited(o).set_bump_value(v / kNoisyBumpScale); };
        b.track = [](GObject& o) -> GAnimationTrack* { return &Edited(o).bump_value_track(); };
        return std::vector<PageBinding>{b};
    }();
    return list;
}

// Built anew on each call, and the divider comes from a factory that allocates a fresh one each
// time it runs. Track and scale match those of the page binding, so curve and field show the same
// thousandths.
std::vector<PageCurve> NoisyBumpingAmplitudeHandler::curves() const
{
    return {{[](GObject& o) -> GAnimationTrack* { return &Edited(o).bump_value_track(); },
             [] {
                 return new DoubleTrackDivider(-kNoisyLargestFloat, kNoisyLargestFloat,
                                               kNoisyBumpScale, 0.0);
             },
             IDS_CURVE_AMPLITUDE, 0, GCurveEditor::getDColor()}};
}
