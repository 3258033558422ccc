// Pictures and depth maps of scripts: NEW's pictures, SAVE_PICTURE,
// GET_ZBUFFER, GET_PIXEL, SET_PIXEL and GET_RESOLUTION, on pictures, depth
// maps, views and the rendering handle of a drawing.
#include "plugins/Growscript/PictureCommands.h"
#include "plugins/Growscript/RenderableScripts.h"
#include "plugins/Growscript/ScriptCommands.h"

#include "image/PixelMap.h"
#include "image/PixelMapTools.h"
#include "render/Z_Buffer.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <memory>

namespace
{
/// A script's picture has at most this many pixels a side, and this many
/// in all.
constexpr long kMaxPictureSide = 16384;
constexpr long kMaxPicturePixels = 64L * 1024 * 1024;
constexpr double kScriptByte = 0.00392156862745098;
constexpr float kUnread = -1.0f;

/// The slots of GET_PIXEL and SET_PIXEL.
enum PixelSlot
{
    kPixelMap = 0,
    kPixelX = 1,
    kPixelY = 2,
    kPixelRed = 3,
    kPixelGreen = 4,
    kPixelBlue = 5,
    kPixelAlpha = 6,
    kPixelDepth = 7,
};

void DeclarePixelSlots(Terminal& command)
{
    command.newSlot("bitmap", 0);
    command.newSlot("x", 0);
    command.newSlot("y", 0);
    for (const char* name : {"r", "g", "b", "a", "z"})
        command.newSlot(name, -1);
}

/// A colour input: at or below 0 gives 0, above 1 gives 1.
float ClampedChannel(float value)
{
    return value <= 0 ? 0.0f : value > 1 ? 1.0f : value;
}

unsigned char ChannelByte(float value)
{
    return static_cast<unsigned char>(ClampedChannel(value) * 255.0f);
}

bool InsidePicture(const PixelMap& map, int x, int y)
{
    return x >= 0 && y >= 0 && x < map.get_width() && y < map.get_height();
}
} // namespace

PixelMap* ScriptPicture(ScriptTranslator& run, float handle)
{
    return g_cast<PixelMap>(run.object_at(ScriptTranslator::Whole(handle)));
}

WorldViewPort* ScriptView(ScriptTranslator& run, float handle)
{
    auto* frame = g_cast<GProjection>(run.object_at(ScriptTranslator::Whole(handle)));
    return frame ? frame->get_viewport() : nullptr;
}

GObject* AsScriptObject(PixelMap* picture)
{
    return picture;
}

// ---- NEW("PixelMap"), NEW("Z_Buffer") ------------------------------------------------------

GObject* ScriptTranslator::new_pixel_map(RealSuite& arguments)
{
    const GString* name = arguments.getCount() >= 1 ? string_at(arguments.valueAt(0)) : nullptr;
    if (!name)
        return nullptr;
    if (arguments.getCount() == 2)
    {
        const GString* file = string_at(arguments.valueAt(1));
        return file ? AsScriptObject(PixelMapTools::LoadFromFilePixelMapOrZBF(file->c_str()))
                    : nullptr;
    }
    if (arguments.getCount() != 3)
        return nullptr;
    const long w = LSys::Truncate(arguments.valueAt(1)), h = LSys::Truncate(arguments.valueAt(2));
    // A size no picture can have makes none.
    if (w < 0 || h < 0 || w > kMaxPictureSide || h > kMaxPictureSide || w * h > kMaxPicturePixels)
        return nullptr;
    if (name->str() == "PixelMap")
        return new PixelMap(int(w), int(h), AbstractImage::RGBAlpha, nullptr);
    if (name->str() == "Z_Buffer")
        return AsScriptObject(new Z_Buffer(w, h, AbstractImage::RGB));
    return nullptr;
}

// ---- SAVE_PICTURE --------------------------------------------------------------------------

class SavePictureTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("view", 0);
        newSlot("file", -1);
        newSlot("sizeX", 0);
        newSlot("sizeY", 0);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override;
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(SavePictureTerminal, "SavePicture")
const GTerminalRegistrator gScriptSavePicture("SAVE_PICTURE", &SavePictureTerminal::gMetaClass_,
                                              &ScriptGrammar::gMetaClass_);

void SavePictureTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    ScriptTranslator* run = ScriptTranslator::Running(translator);
    const GString* file = run ? run->string_at(symbol->valueAt(1)) : nullptr;
    if (!file)
        return;
    const PixelMap* picture = nullptr;
    if (g_cast<GProjection>(run->object_at(ScriptTranslator::Whole(symbol->valueAt(0)))))
    {
        WorldViewPort* view = ScriptView(*run, symbol->valueAt(0));
        picture = view ? view->get_picture() : nullptr;
    }
    else
        picture = ScriptPicture(*run, symbol->valueAt(0));
    if (!picture)
        return;
    const long w = LSys::Truncate(symbol->valueAt(2)), h = LSys::Truncate(symbol->valueAt(3));
    if (w > 0 && h > 0 && (picture->get_width() != w || picture->get_height() != h) &&
        w <= kMaxPictureSide && h <= kMaxPictureSide && w * h <= kMaxPicturePixels)
    {
        std::unique_ptr<PixelMap> resized(PixelMapTools::Resize(*picture, w, h, false));
        if (resized)
            resized->save(file->c_str());
        return;
    }
    picture->save(file->c_str());
}

// ---- GET_ZBUFFER ---------------------------------------------------------------------------

class GetZBufferFunction : public ScriptFunction
{
public:
    GetZBufferFunction() { arity = 1; }
    float value() override
    {
        ScriptTranslator* run = ScriptTranslator::Running(get_translator());
        WorldViewPort* view = run ? ScriptView(*run, arguments->valueAt(0)) : nullptr;
        Z_Buffer* depths = view ? view->get_depth_buffer() : nullptr;
        // A fresh entry each time; the view port keeps the buffer.
        return depths ? float(run->add_handle(AsScriptObject(depths))) : -1.0f;
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_FUNCTION(GetZBufferFunction, "GET_ZBUFFER")

// ---- GET_PIXEL -----------------------------------------------------------------------------

class GetPixelTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        DeclarePixelSlots(*this);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override;
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(GetPixelTerminal, "GetPixelTerminal")
const GTerminalRegistrator gScriptGetPixel("GET_PIXEL", &GetPixelTerminal::gMetaClass_,
                                           &ScriptGrammar::gMetaClass_);

void GetPixelTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    ScriptTranslator* run = ScriptTranslator::Running(translator);
    if (!run)
        return;
    for (long slot = kPixelRed; slot <= kPixelDepth; ++slot)
        symbol->changeSlotValue(slot, kUnread);
    GObject* object = run->object_at(ScriptTranslator::Whole(symbol->valueAt(kPixelMap)));
    const int x = ScriptTranslator::Whole(symbol->valueAt(kPixelX));
    const int y = ScriptTranslator::Whole(symbol->valueAt(kPixelY));
    if (auto* context = g_cast<RenderingHandle>(object))
    {
        const SurfaceOutputParameters s = context->get_point(x, y);
        symbol->changeSlotValue(kPixelRed, s.color.red);
        symbol->changeSlotValue(kPixelGreen, s.color.green);
        symbol->changeSlotValue(kPixelBlue, s.color.blue);
        symbol->changeSlotValue(kPixelAlpha, s.opacity);
        symbol->changeSlotValue(kPixelDepth, s.depth);
        return;
    }
    auto* picture = g_cast<PixelMap>(object);
    if (!picture || !InsidePicture(*picture, x, y))
        return;
    const RGBA_Color c = picture->get_rgba(x, y);
    symbol->changeSlotValue(kPixelRed, float(c.red * kScriptByte));
    symbol->changeSlotValue(kPixelGreen, float(c.green * kScriptByte));
    symbol->changeSlotValue(kPixelBlue, float(c.blue * kScriptByte));
    symbol->changeSlotValue(kPixelAlpha, float(c.alpha * kScriptByte));
    if (auto* depths = g_cast<Z_Buffer>(object))
        symbol->changeSlotValue(kPixelDepth, depths->GetDepth(x, y));
}

// ---- SET_PIXEL -----------------------------------------------------------------------------

class SetPixelTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        DeclarePixelSlots(*this);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override;
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(SetPixelTerminal, "SetPixelTerminal")
const GTerminalRegistrator gScriptSetPixel("SET_PIXEL", &SetPixelTerminal::gMetaClass_,
                                           &ScriptGrammar::gMetaClass_);

void SetPixelTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    ScriptTranslator* run = ScriptTranslator::Running(translator);
    GObject* object =
        run ? run->object_at(ScriptTranslator::Whole(symbol->valueAt(kPixelMap))) : nullptr;
    if (!object)
        return;
    const int x = ScriptTranslator::Whole(symbol->valueAt(kPixelX));
    const int y = ScriptTranslator::Whole(symbol->valueAt(kPixelY));
    if (auto* context = g_cast<RenderingHandle>(object))
    {
        SurfaceOutputParameters s;
        s.opacity = ClampedChannel(symbol->valueAt(kPixelAlpha));
        s.color = GFColor(ClampedChannel(symbol->valueAt(kPixelRed)),
                          ClampedChannel(symbol->valueAt(kPixelGreen)),
                          ClampedChannel(symbol->valueAt(kPixelBlue)));
        s.x = x;
        s.y = y;
        s.depth = symbol->valueAt(kPixelDepth);
        context->set_point(s);
        return;
    }
    auto* picture = g_cast<PixelMap>(object);
    if (!picture || !InsidePicture(*picture, x, y) ||
        run->refused_while_drawing("SET_PIXEL", object))
        return;
    const unsigned char r = ChannelByte(symbol->valueAt(kPixelRed)),
                        g = ChannelByte(symbol->valueAt(kPixelGreen)),
                        b = ChannelByte(symbol->valueAt(kPixelBlue)),
                        a = ChannelByte(symbol->valueAt(kPixelAlpha));
    if (a > 0)
        picture->set_pixel(x, y, RGBA_Color(r, g, b, a));
    else
        picture->set_pixel(x, y, RGB_Color(r, g, b));
    const float z = symbol->valueAt(kPixelDepth);
    if (auto* depths = g_cast<Z_Buffer>(object); depths && z > 0)
        depths->SetDepth(x, y, z);
}

// ---- GET_RESOLUTION ------------------------------------------------------------------------

class GetResolutionTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("bitmap", 0);
        newSlot("x", 0);
        newSlot("y", 0);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        ScriptTranslator* run = ScriptTranslator::Running(translator);
        if (!run)
            return;
        symbol->changeSlotValue(1, kUnread);
        symbol->changeSlotValue(2, kUnread);
        if (PixelMap* picture = ScriptPicture(*run, symbol->valueAt(0)))
        {
            symbol->changeSlotValue(1, float(picture->get_width()));
            symbol->changeSlotValue(2, float(picture->get_height()));
        }
        else if (WorldViewPort* view = ScriptView(*run, symbol->valueAt(0)))
        {
            symbol->changeSlotValue(1, float(view->get_resolution().x));
            symbol->changeSlotValue(2, float(view->get_resolution().y));
        }
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(GetResolutionTerminal, "GetResolutionTerminal")
const GTerminalRegistrator gScriptGetResolution("GET_RESOLUTION",
                                                &GetResolutionTerminal::gMetaClass_,
                                                &ScriptGrammar::gMetaClass_);
