// SET_MATERIAL, GET_MATERIAL, NMATERIALS, SET_RGB, SET_TEXTURE,
// SET_TEXTURE_MAPPING and GET_TEXTURE_MAPPING: the materials, colours and
// textures of scene objects.
#include "plugins/Growscript/RenderableScripts.h"
#include "plugins/Growscript/ScriptCommands.h"

#include "base/GObjectPlace.h"
#include "image/PixelMapLocation.h"
#include "image/PixelMapSequence.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/shaders/MappingParameters.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/vegetation/Plant.h"

namespace
{
// An object drawn by a script shares its table with the drawings of its
// other strips: it is read under the object's lock.
long PlantMaterialCount(Plant& plant)
{
    // Tested before the plain plant path because an LSProceduralObject guards its own table;
    // reading get_materials() directly here would bypass that lock.
    if (auto* drawn = g_cast<LSProceduralObject>(&plant))
        return drawn->material_count();
    // A plant may have no table at all. That counts as 0 materials, so each caller's test n <
    // count fails and the table is never indexed.
    const MaterialsTable* table = plant.get_materials();
    return table ? table->getCount() : 0;
}

// The index is not checked here. GET_MATERIAL, the caller, first makes sure that n lies in 0 ...
// PlantMaterialCount - 1.
Shader* PlantMaterialAt(Plant& plant, long n)
{
    if (auto* drawn = g_cast<LSProceduralObject>(&plant))
        return drawn->material_at(n);
    return plant.getMaterial(n);
}

/// A run that draws changes no material: the other strips of its picture
/// shade with them meanwhile.
bool ScriptMayChangeMaterials(LSystemTranslator* translator, const char* command)
{
    // The answer is false both when no script translator is running and when the run is drawing;
    // only the second case goes through refused_while_drawing with the command's name. Callers
    // test their handles first, so a call with a bad handle returns before the refusal is asked
    // for.
    ScriptTranslator* run = ScriptTranslator::Running(translator);
    return run && !run->refused_while_drawing(command);
}

/// A colour fraction held to 0 ... 1 (a value that is no number gives 0),
/// as a byte.
unsigned char ScriptColourByte(float fraction)
{
    // The test is written as !(fraction > 0) and not as fraction <= 0 because every comparison
    // with NaN is false: this form sends NaN to 0, while the other would let it reach the cast
    // below, where converting it to an integer is undefined.
    const float held = !(fraction > 0) ? 0.0f : (fraction > 1 ? 1.0f : fraction);
    // The cast drops the fraction and does not round: 0.5 gives 127.5 and so 127, and only a held
    // value of 1 reaches 255.
    return static_cast<unsigned char>(held * 255);
}

/// The script gives super-sampling as a percentage.
constexpr double kSupersamplingPercent = 100;

/// The slots of SET_TEXTURE_MAPPING and GET_TEXTURE_MAPPING, in order.
enum TextureMappingSlot : long
{
    // These values are slot indexes, so their order must be the order in which
    // DeclareTextureMappingSlots creates the slots. A new parameter has to be put in at the same
    // position in both, and before kMappingValid, which GET_TEXTURE_MAPPING alone declares, after
    // the shared ones.
    kMappingId,
    kMappingScaleX,
    kMappingScaleY,
    kMappingShiftX,
    kMappingShiftY,
    kMappingAngle,
    kMappingSoftX,
    kMappingSoftY,
    kMappingMirrorX,
    kMappingMirrorY,
    kMappingSupersampling,
    kMappingMaxSamples,
    kMappingCubic,
    kMappingValid,
};

// Shared by the setter and the getter so that both have the same slots 0 ... 12 and one index enum
// serves the two.
void DeclareTextureMappingSlots(Symbol* symbol)
{
    // The row at index i becomes slot i: "angle" is row 5 and is read as kMappingAngle, which is
    // 5. Reordering the rows would make the commands read the wrong parameter without any error.
    const struct
    {
        const char* name;
        float value;
    } slots[] = {{"id", -1},     {"scaleX", 1},  {"scaleY", 1},        {"siftX", 0},
                 {"siftY", 0},   {"angle", 0},   {"softX", 0},         {"softY", 0},
                 {"mirrorX", 0}, {"mirrorY", 0}, {"supersampling", 0}, {"maxSamples", 0},
                 {"cubic", 0}};
    for (const auto& slot : slots)
        symbol->newSlot(slot.name, slot.value);
}

// The inverse of the setter's test value != 0, so a flag that was read can be written back
// unchanged.
float ScriptFlag(bool on)
{
    return on ? 1.0f : 0.0f;
}
} // namespace

// ---- SET_MATERIAL --------------------------------------------------------------------------

class SetMaterialTerminal : public Terminal
{
public:
    // The slots become id = 0, material = 1 and n = 2, the indexes pumpThrough reads. With n left
    // at its default, the first material is replaced.
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        for (const char* name : {"id", "material", "n"})
            newSlot(name, 0);
    }
    // Puts a clone of the material into the target, so the shader named by slot 1 stays a separate
    // object that the script can go on changing or assign to other targets. A plant takes it at
    // row n of its table; another renderable object takes it as its one shader, for n = 0 only.
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        auto* target = ScriptObjectAt<GObject>(translator, symbol, 0);
        auto* material = ScriptObjectAt<Shader>(translator, symbol, 1);
        // Everything that can refuse the call is tested before the clone is made, so these exits
        // have nothing to free.
        if (!target || !material || !ScriptMayChangeMaterials(translator, "SET_MATERIAL"))
            return;
        auto* copy = g_cast<Shader>(material->clone(true));
        if (!copy)
            return;
        const long n = ScriptTranslator::Whole(symbol->valueAt(2));
        auto* plant = g_cast<Plant>(target);
        // A plant whose table does not have row n is not refused here but falls through to the
        // test below, which accepts n = 0 if the object is a RenderableObject too. With 3
        // materials, n = 2 replaces the last one and n = 3 falls through.
        if (plant && n >= 0 && n < PlantMaterialCount(*plant))
        {
            MaterialsTable* table = plant->get_materials();
            // Fetched before at_put overwrites the row, since afterwards the table no longer leads
            // to the former material and it could not be freed.
            Shader* former = table->at(n);
            table->at_put(n, copy);
            // The former material goes, and its handle with it.
            table->freeItem(former);
            return;
        }
        if (auto* object = g_cast<RenderableObject>(target); object && n == 0)
        {
            // The copy is handed over on this path, as it is to the table above, so neither path
            // destroys it.
            object->new_shaders(copy, true);
            return;
        }
        // Reached when neither branch took the copy, for example with n = 5 on an object that has
        // a single shader. Nothing else refers to the copy by now, so it would leak without this.
        ScriptTranslator::Destroy(copy);
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(SetMaterialTerminal, "SetMaterial")
const GTerminalRegistrator gScriptSetMaterial("SET_MATERIAL", &SetMaterialTerminal::gMetaClass_,
                                              &ScriptGrammar::gMetaClass_);

// ---- GET_MATERIAL --------------------------------------------------------------------------

class GetMaterialFunction : public ScriptFunction
{
public:
    // The two arguments are the object's handle and the material index n.
    GetMaterialFunction() { arity = 2; }
    float value() override
    {
        auto* object = ScriptArgumentAt<GObject>(*this, 0);
        // Tested before argument 1 is read below. A missing index gives -1, the same answer as an
        // unknown object.
        if (!object || arguments->getCount() < 2)
            return -1;
        ScriptTranslator* run = get_translator();
        const long n = ScriptTranslator::Whole(arguments->valueAt(1));
        // The branches and their order are those of SET_MATERIAL, so the handle returned for a
        // given n belongs to the material that command would replace. Once it has been replaced,
        // the script must ask again, since the former handle went with the former material.
        if (auto* plant = g_cast<Plant>(object); plant && n >= 0 && n < PlantMaterialCount(*plant))
            return float(run->get_handle_for(PlantMaterialAt(*plant, n)));
        if (auto* renderable = g_cast<RenderableObject>(object); renderable && n == 0)
            return float(run->get_handle_for(renderable->get_shaders()));
        return -1;
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_FUNCTION(GetMaterialFunction, "GET_MATERIAL")

// ---- NMATERIALS ----------------------------------------------------------------------------

class GetNMaterialsFunction : public ScriptFunction
{
public:
    // The single argument is the object's handle.
    GetNMaterialsFunction() { arity = 1; }
    float value() override
    {
        auto* object = ScriptArgumentAt<GObject>(*this, 0);
        // Plant is tried before RenderableObject: an object that is both then reports the size of
        // its table and not just 0 or 1.
        if (auto* plant = g_cast<Plant>(object))
            return float(PlantMaterialCount(*plant));
        // An object without a table has one shader or none. The result 0 therefore means a
        // renderable object with no material, while -1 below means that the handle names nothing
        // that could have one.
        if (auto* renderable = g_cast<RenderableObject>(object))
            return renderable->get_shaders() ? 1.0f : 0.0f;
        return -1;
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_FUNCTION(GetNMaterialsFunction, "NMATERIALS")

// ---- SET_RGB -------------------------------------------------------------------------------

class SetRGBTerminal : public Terminal
{
public:
    // Slot 0 is the handle and slots 1 to 3 are the colour fractions, black by default.
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        for (const char* name : {"id", "r", "g", "b"})
            newSlot(name, 0);
    }
    // Colours whatever the handle names, either a constant-colour shader or a light source; an
    // object of another class is left alone without a message. To colour a scene object, a script
    // first gets its shader's handle, for example from GET_MATERIAL.
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        auto* object = ScriptObjectAt<GObject>(translator, symbol, 0);
        if (!object || !ScriptMayChangeMaterials(translator, "SET_RGB"))
            return;
        // The fractions 1, 0.5 and 0 become the bytes 255, 127 and 0. Values outside 0 ... 1 are
        // clamped and do not wrap round.
        const RGB_Color colour(ScriptColourByte(symbol->valueAt(1)),
                               ScriptColourByte(symbol->valueAt(2)),
                               ScriptColourByte(symbol->valueAt(3)));
        if (auto* shader = g_cast<ConstantColorShader>(object))
            shader->set_color(colour);
        else if (auto* light = g_cast<UniformLightSource3D>(object))
            light->setLightColor(colour);
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(SetRGBTerminal, "SetRGB")
const GTerminalRegistrator gScriptSetRGB("SET_RGB", &SetRGBTerminal::gMetaClass_,
                                         &ScriptGrammar::gMetaClass_);

// ---- SET_TEXTURE ---------------------------------------------------------------------------

class AssignTextureTerminal : public Terminal
{
public:
    // Both handles default to -1 here, not to 0 as in the commands above.
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("id", -1);
        newSlot("file", -1);
        // Accepted; they choose nothing.
        newSlot("from", 0);
        newSlot("to", 0);
    }
    // The file slot holds a number that the run resolves to a string, so the command needs a
    // running script translator even before it asks whether materials may change.
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        ScriptTranslator* run = ScriptTranslator::Running(translator);
        auto* shader = ScriptObjectAt<AdvancedTextureShader>(translator, symbol, 0);
        const GString* path = run ? run->string_at(symbol->valueAt(1)) : nullptr;
        if (!shader || !path || !ScriptMayChangeMaterials(translator, "SET_TEXTURE"))
            return;
        const GObjectPlace place(path->c_str(), 1);
        // A file that is not there leaves the shader with the texture it had. The sequence is
        // allocated only after this test, so the early exits own nothing.
        if (!place.exists())
            return;
        // The shader's location keeps the sequence.
        PixelMapLocation location;
        location.set_sequence(new DiskPMSequence(place));
        shader->set_map_location(location);
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(AssignTextureTerminal, "AssignTextureTerminal")
const GTerminalRegistrator gScriptSetTexture("SET_TEXTURE", &AssignTextureTerminal::gMetaClass_,
                                             &ScriptGrammar::gMetaClass_);

// ---- SET_TEXTURE_MAPPING -------------------------------------------------------------------

class SetTextureMappingTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        DeclareTextureMappingSlots(this);
    }
    // Writes the whole set of parameters each time: a slot left at its default resets that
    // parameter (scales to 1, the rest to 0). To change just one, a script reads the present
    // values with GET_TEXTURE_MAPPING and passes them back.
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        auto* shader = ScriptObjectAt<AdvancedTextureShader>(translator, symbol, kMappingId);
        MappingParameters* mapping = shader ? shader->get_mapping() : nullptr;
        if (!mapping || !ScriptMayChangeMaterials(translator, "SET_TEXTURE_MAPPING"))
            return;
        auto value = [symbol](long slot) { return symbol->valueAt(slot); };
        // Comes before the other values because the shifts and the angle read as 0 for as long as
        // the default mapping is in use.
        mapping->set_default_mapping(false);
        mapping->set_x_scale(value(kMappingScaleX));
        mapping->set_y_scale(value(kMappingScaleY));
        mapping->set_x_shift(value(kMappingShiftX));
        mapping->set_y_shift(value(kMappingShiftY));
        mapping->set_angle(value(kMappingAngle));
        // The soft borders, like the super-sampling and the sample limit below, belong to the
        // shader and not to its mapping.
        shader->set_x_soft_border(value(kMappingSoftX));
        shader->set_y_soft_border(value(kMappingSoftY));
        mapping->set_mirror_x(value(kMappingMirrorX) != 0);
        mapping->set_mirror_y(value(kMappingMirrorY) != 0);
        // A script value of 50 is stored as 0.5, and GET_TEXTURE_MAPPING multiplies by the same
        // constant to give 50 back.
        shader->set_supersampling(double(value(kMappingSupersampling)) / kSupersamplingPercent);
        shader->set_max_samples(value(kMappingMaxSamples));
        // Only AdvancedMappingParameters knows cubic mapping. With another kind of mapping the
        // slot is ignored and the rest still takes effect.
        if (auto* advanced = g_cast<AdvancedMappingParameters>(mapping))
            advanced->enable_cubic_mapping(value(kMappingCubic) != 0);
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(SetTextureMappingTerminal, "SetTextureMappingTerminal")
const GTerminalRegistrator gScriptSetTextureMapping("SET_TEXTURE_MAPPING",
                                                    &SetTextureMappingTerminal::gMetaClass_,
                                                    &ScriptGrammar::gMetaClass_);

// ---- GET_TEXTURE_MAPPING -------------------------------------------------------------------

class GetTextureMappingTerminal : public Terminal
{
public:
    // "valid" is added after the shared slots and so gets index 13, which is kMappingValid.
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        DeclareTextureMappingSlots(this);
        newSlot("valid", 0);
    }
    // Returns its results by overwriting the symbol's own slots. It changes nothing in the shader,
    // which is why it does not ask ScriptMayChangeMaterials.
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        // Cleared first, so the early exit reports failure. The other slots then keep what the
        // script passed in, and only "valid" tells whether they were read.
        symbol->changeSlotValue(kMappingValid, 0);
        auto* shader = ScriptObjectAt<AdvancedTextureShader>(translator, symbol, kMappingId);
        MappingParameters* mapping = shader ? shader->get_mapping() : nullptr;
        if (!mapping)
            return;
        // Null for a plain mapping, in which case "cubic" is reported as 0.
        auto* advanced = g_cast<AdvancedMappingParameters>(mapping);
        // The shifts and the angle read 0 while the default mapping is used.
        const struct
        {
            long slot;
            float value;
        } written[] = {
            {kMappingScaleX, mapping->get_x_scale()},
            {kMappingScaleY, mapping->get_y_scale()},
            {kMappingShiftX, mapping->get_x_shift()},
            {kMappingShiftY, mapping->get_y_shift()},
            {kMappingAngle, mapping->get_angle()},
            {kMappingSoftX, shader->get_x_soft_border()},
            {kMappingSoftY, shader->get_y_soft_border()},
            {kMappingMirrorX, ScriptFlag(mapping->mirror_x())},
            {kMappingMirrorY, ScriptFlag(mapping->mirror_y())},
            {kMappingSupersampling, float(shader->get_supersampling() * kSupersamplingPercent)},
            {kMappingMaxSamples, float(shader->get_max_samples())},
            {kMappingCubic, ScriptFlag(advanced && advanced->cubic_mapping_enabled())},
            {kMappingValid, 1},
        };
        // All the values have been read by now, and the symbol is written in one go. The id slot
        // is not in the list, so the handle survives the call.
        for (const auto& w : written)
            symbol->changeSlotValue(w.slot, w.value);
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(GetTextureMappingTerminal, "GetTextureMappingTerminal")
const GTerminalRegistrator gScriptGetTextureMapping("GET_TEXTURE_MAPPING",
                                                    &GetTextureMappingTerminal::gMetaClass_,
                                                    &ScriptGrammar::gMetaClass_);
