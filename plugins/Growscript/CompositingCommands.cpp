// Whole pictures: COMPOSE_MAPS mixes pictures by weights,
// APPLY_CAMERA_MOTION_BLUR blurs a depth map along a camera's motion and
// COPY_PIXEL_MAP copies colours and depths between rasters. The pictures
// the two functions make belong to the run like those NEW makes.
#include "plugins/Growscript/PictureCommands.h"
#include "plugins/Growscript/ScriptCommands.h"

#include "image/PixelMap.h"
#include "render/Z_Buffer.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/filters/Z_Buffer_Tools.h"

#include <memory>
#include <vector>

namespace
{
/// COMPOSE_MAPS' answers for an argument that is no picture and for
/// pictures of different sizes; APPLY_CAMERA_MOTION_BLUR's for no camera.
constexpr float kComposeNoPicture = -3, kComposeSizes = -4, kBlurNoCamera = -2;
/// The channels of COPY_PIXEL_MAP.
constexpr int kCopyColours = 1, kCopyDepths = 4, kCopyMaskBits = 0xFF;

/// A new picture of the run, in its garbage like one of NEW; its handle.
float KeepInRun(ScriptTranslator& run, PixelMap* picture)
{
    GObject* object = AsScriptObject(picture);
    const int h = run.add_handle(object);
    run.add_to_garbage(object);
    return float(h);
}

/// The object of a handle argument, looked up in the table directly.
GObject* ArgumentObject(ScriptTranslator& run, float value)
{
    return run.object_at(ScriptTranslator::Whole(value));
}
} // namespace

// ---- COMPOSE_MAPS --------------------------------------------------------------------------

class ComposeMapsFunction : public ScriptFunction
{
public:
    /// Any even count: a picture and its weight each; an odd count is
    /// answered with one it is not, so the parser refuses the call.
    int get_arity() const override
    {
        const int count = arguments ? int(arguments->getCount()) : 0;
        return count % 2 == 0 ? count : count + 1;
    }
    float value() override;
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_FUNCTION(ComposeMapsFunction, "COMPOSE_MAPS")

float ComposeMapsFunction::value()
{
    ScriptTranslator* run = ScriptTranslator::Running(get_translator());
    if (!run || !arguments)
        return -1;
    const long n = arguments->getCount() / 2;
    std::vector<const PixelMap*> pictures;
    std::vector<float> weights;
    int width = 0, height = 0;
    for (long i = 0; i < n; ++i)
    {
        auto* picture = g_cast<PixelMap>(ArgumentObject(*run, arguments->valueAt(2 * i)));
        if (!picture)
            return kComposeNoPicture;
        if (width == 0 && height == 0)
        {
            width = picture->get_width();
            height = picture->get_height();
        }
        else if (picture->get_width() != width || picture->get_height() != height)
            return kComposeSizes;
        pictures.push_back(picture);
        weights.push_back(arguments->valueAt(2 * i + 1));
    }
    auto* mixed = new PixelMap(width, height, AbstractImage::RGBAlpha, nullptr);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
        {
            GFColor sum;
            for (size_t i = 0; i < pictures.size(); ++i)
            {
                const GFColor c(pictures[i]->get_pixel(x, y));
                sum.red += weights[i] * c.red;
                sum.green += weights[i] * c.green;
                sum.blue += weights[i] * c.blue;
            }
            mixed->set_pixel(x, y, RGB_Color(sum));
        }
    return KeepInRun(*run, mixed);
}

// ---- APPLY_CAMERA_MOTION_BLUR --------------------------------------------------------------

class ApplyCameraMotionBlurFunction : public ScriptFunction
{
public:
    ApplyCameraMotionBlurFunction() { arity = 4; }
    float value() override
    {
        ScriptTranslator* run = ScriptTranslator::Running(get_translator());
        if (!run || !arguments || arguments->getCount() < 4)
            return -1;
        auto* depths = g_cast<Z_Buffer>(ArgumentObject(*run, arguments->valueAt(0)));
        if (!depths)
            return -1;
        auto* camera = g_cast<Camera>(ArgumentObject(*run, arguments->valueAt(1)));
        if (!camera)
            return kBlurNoCamera;
        PixelMap* blurred = ApplyCameraMotionBlurFilter(
            *depths, [camera] { return camera->GetParameters(0, 0); }, arguments->valueAt(2),
            arguments->valueAt(3));
        return blurred ? KeepInRun(*run, blurred) : -1.0f;
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_FUNCTION(ApplyCameraMotionBlurFunction, "APPLY_CAMERA_MOTION_BLUR")

// ---- COPY_PIXEL_MAP ------------------------------------------------------------------------

class CopyPixelMapTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("source", -1);
        newSlot("destination", -1);
        newSlot("channels", 1);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override;
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(CopyPixelMapTerminal, "CopyPixelMapTerminal")
const GTerminalRegistrator gScriptCopyPixelMap("COPY_PIXEL_MAP", &CopyPixelMapTerminal::gMetaClass_,
                                               &ScriptGrammar::gMetaClass_);

void CopyPixelMapTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    ScriptTranslator* run = ScriptTranslator::Running(translator);
    const int mask = run ? ScriptTranslator::Whole(symbol->valueAt(2)) & kCopyMaskBits : 0;
    if (!mask)
        return;
    PixelMap* source = ScriptPicture(*run, symbol->valueAt(0));
    PixelMap* destination = ScriptPicture(*run, symbol->valueAt(1));
    if (!source || !destination ||
        run->refused_while_drawing("COPY_PIXEL_MAP", AsScriptObject(destination)))
        return;
    if (mask & kCopyColours)
        destination->put_map(0, 0, *source);
    if (!(mask & kCopyDepths))
        return;
    auto* from = g_cast<Z_Buffer>(AsScriptObject(source));
    auto* to = g_cast<Z_Buffer>(AsScriptObject(destination));
    if (!from || !to || from->get_width() != to->get_width() ||
        from->get_height() != to->get_height())
        return;
    for (int x = 0; x < from->get_width(); ++x)
        for (int y = 0; y < from->get_height(); ++y)
            to->SetDepth(x, y, from->GetDepth(x, y));
}
