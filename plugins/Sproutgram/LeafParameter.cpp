/*
 * Edits the twelve shape numbers of a leaf statement and keeps script text, page fields and a
 * sample leaf in step. parse builds a throwaway plant from the default statement and reads the
 * numbers off its leaf; set_data sends them to the page. An edit runs preview, which calls
 * get_data to write channels, sample leaf and script before drawing. The index into the channel
 * table is the common key, so fields, channels and leaf numbers must stay in the same order. The
 * sample plant is one static object shared by all handlers.
 */
#include "plugins/Sproutgram/LeafParameter.h"

#include "plugins/Sproutgram/CellSamplePages.h"
#include "plugins/Sproutgram/PlantTarget.h"
#include "plugins/Sproutgram/PlantsGrammar.h"
#include "plugins/Sproutgram/SproutgramModule.h"
#include "plugins/Sproutgram/SproutgramResource.h"

#include "app/AppResource.h"
#include "plugins/Grammarcore/Parser.h"
#include "plugins/Growscript/ScriptEditorHandler.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/HermitLeaf.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/SamplePlants.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cstdio>
#include <string>

G_IMPLEMENT_RTTI(LSysLeafParametersHandler, LSysParameterHandler)
const GMetaClass LSysLeafParametersHandler::gMetaClass_(
    &g_hSproutgramModule, LSysLeafParametersHandler::gTypeInfo_, "LSYSTEM_PARAMETER_HERMITLEAF",
    &GTwoBaseBuilder<LSysLeafParametersHandler, GEditorHandler>,
    &GDefaultDestroyer<LSysLeafParametersHandler>, &LSysParameterHandler::gMetaClass_);
const GMetaClass* LSysLeafParametersHandler::getMetaClass() const
{
    return &gMetaClass_;
}

namespace
{
constexpr int kLeafSamplePlant = 1;
/// The index text that matches no entry: the numbers' own parameters
/// leave every default alone.
const char kNoDefaultEntry[] = "!set no default!";
/// A mutation's size is the mutation amount raised to this for the
/// tangents; the tip keeps the channel's own.
constexpr float kTangentMutationExponent = 3;

/// A channel of the leaf: its suffix, bounds, whether it is a tangent and
/// its edit on the page.
struct LeafChannelRow
{
    const char* suffix;
    float lower, upper;
    bool tangent;
    unsigned edit;
};
/// In the order of the leaf's statement.
const LeafChannelRow kLeafChannelRows[LSysLeafParametersHandler::kChannels] = {
    {"_Tz", -2, 2, false, 1478}, {"_Tx", 0.9f, 1.1f, false, 1477}, {"_Vox", 0, 2, true, 1487},
    {"_Voz", -2, 2, true, 1491}, {"_Vtx", -1, 2, true, 1488},      {"_Vtz", -2, 2, true, 1492},
    {"_Wox", 0, 2, true, 1495},  {"_Woy", 0, 2, true, 1497},       {"_Woz", -1, 2, true, 1499},
    {"_Wtx", -1, 2, true, 1496}, {"_Wty", -2, 0, true, 1498},      {"_Wtz", -2, 2, true, 1500}};
/// The order in which the numbers are written as their own parameters;
/// Vox and Voz are not.
constexpr int kLeafWriteOrder[] = {1, 0, 4, 5, 6, 7, 8, 9, 10, 11};

/// The leaf's numbers in the order of its statement.
float& LeafShapeNumber(HermitLeaf& leaf, int index)
{
    // This order must match kLeafChannelRows. The reference serves for both reading and writing,
    // and the index is not checked.
    float* const numbers[LSysLeafParametersHandler::kChannels] = {
        &leaf.Tz,  &leaf.Tx,  &leaf.Vox, &leaf.Voz, &leaf.Vtx, &leaf.Vtz,
        &leaf.Wox, &leaf.Woy, &leaf.Woz, &leaf.Wtx, &leaf.Wty, &leaf.Wtz};
    return *numbers[index];
}

HermitLeaf* FirstLeafOf(Plant* plant)
{
    // Only the first object under the root is looked at; if it is no HermitLeaf the result is
    // null, which callers have to test for.
    if (!plant || !plant->root || plant->root->getCount() == 0)
        return nullptr;
    return g_cast<HermitLeaf>(plant->root->at(0));
}

/// The module's preview plant, freed when the module unloads.
ModuleSamplePlant& LeafPreviewPlant()
{
    static ModuleSamplePlant plant;
    return plant;
}

Plant* MakeLeafPreviewPlant()
{
    auto* material = new Shader(Shader::MaterialShader);
    material->insert(new PhongPhotometricShader(0.5f, 1.0f, 0.2f, 1.0f));
    material->insert(new ConstantColorShader(RGB_Color{60, 180, 40}));
    return sample_plant(kLeafSamplePlant, material);
}

GString FormatLeafNumber(float value)
{
    char text[64];
    // Six decimals are written, so 0.9 becomes "0.900000". The largest float needs 47 characters
    // with its sign, which fits the buffer.
    std::snprintf(text, sizeof text, "%f", double(value));
    return GString(text);
}

/// The leaf statement of the numbers, without its final ";".
GString LeafDefaultStatement(HermitLeaf& leaf)
{
    const GString pattern(g_hSproutgramModule, IDS_LEAF_STATEMENT_FORMAT);
    char text[1024] = {};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    // The pattern comes from the string resource, so the compiler can't check it: its conversions
    // have to be floating-point ones in this order. Output longer than the buffer is cut off.
    std::snprintf(text, sizeof text, pattern.c_str(), double(leaf.Tz), double(leaf.Tx),
                  double(leaf.Vox), double(leaf.Voz), double(leaf.Vtx), double(leaf.Vtz),
                  double(leaf.Wox), double(leaf.Woy), double(leaf.Woz), double(leaf.Wtx),
                  double(leaf.Wty), double(leaf.Wtz));
#pragma GCC diagnostic pop
    std::string statement = text;
    // parse adds its own ";" after the default, so the stored statement goes without one.
    if (!statement.empty() && statement.back() == ';')
        statement.pop_back();
    return GString(statement.c_str());
}

bool SceneHasLight()
{
    for (Scene_Iterator it(true); it(); ++it)
        if (dynamic_cast<LightSource*>(it.object()))
            return true;
    return false;
}

/// The preview's scene is lit: a white light when it has none, a grey
/// ambient in place of black.
void LightLeafPreviewScene()
{
    G3D_Scene* scene = G3D_Object::Scene();
    if (!scene)
        return;
    // The light inserted here is found by the next call, so repeated previews do not pile up
    // lights.
    if (!SceneHasLight())
        scene->insert(new UniformLightSource3D(UniformLightSource3D::Parallel, Vector3D(10, 10, 10),
                                               Vector3D(0, 0, 0), RGB_Color{255, 255, 255}, 1.0));
    const GFColor ambient = scene->get_ambient_color();
    // Only pure black is replaced; an ambient with any channel above zero is kept.
    if (ambient.red == 0 && ambient.green == 0 && ambient.blue == 0)
        scene->set_ambient_color(GFColor(0.3f, 0.3f, 0.3f));
}
} // namespace

// ---- the page ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(LeafParameterPage, LSysParameterPage)
ON_CONTROL_RANGE(EN_CHANGE, 1477, 1500, OnFieldChanged)
ON_BN_CLICKED(LeafParameterPage::IDC_PREVIEW_PLANT, OnPreviewPlant)
END_MESSAGE_MAP()

LeafParameterPage::LeafParameterPage(LSysParameterHandler* handler, CWnd* parent)
    : LSysParameterPage(IDD_LEAF_PARAMETER, handler, parent)
{
}

void LeafParameterPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    // Row i of the table ties edit, control and value together. All the controls are attached
    // first, then the numbers are exchanged.
    for (int i = 0; i < kFields; ++i)
        DDX_Control(dx, int(kLeafChannelRows[i].edit), m_edits[i]);
    for (int i = 0; i < kFields; ++i)
        DDX_Double(dx, int(kLeafChannelRows[i].edit), values[i]);
}

void LeafParameterPage::OnFieldChanged(UINT id)
{
    CString text;
    GetDlgItemText(int(id), text);
    double value = 0;
    // Filling an edit from code also sends EN_CHANGE. Without the loading test, preview would run
    // get_data on a half-filled page and write it into the script. Text that is not yet a number,
    // such as a lone "-", waits for the next change.
    if (!loading && GParseNumberText(text, value))
        preview();
}

void LeafParameterPage::preview()
{
    auto* leaves = dynamic_cast<LSysLeafParametersHandler*>(handler.get());
    if (!leaves || !LSysLeafParametersHandler::preview_leaf())
        return;
    // The script is written before a view is looked for, so the edit counts even when nothing can
    // be drawn. The result is not tested: if the page is refused, the leaf is drawn with its
    // earlier numbers.
    leaves->get_data(*this);
    GProjection* window = GEditorHandler::GetPreviewWnd(1);
    WorldViewPort* port = window ? window->get_viewport() : nullptr;
    Plant* plant = LSysLeafParametersHandler::preview_plant();
    if (!port || !plant)
        return;
    LightLeafPreviewScene();
    G3D_ObjectListToRender list;
    list.insert(plant);
    port->set_rendering_list(list);
    // The view held elsewhere would not show the small leaf.
    port->look_at_object(plant, false, true);
    // A rendering still running would keep its type.
    port->wait_rendering();
    port->set_renderer_type(RendererType::SoftwarePixel);
    port->draw_scene(true);
    // The next edit writes into the same sample leaf, so the drawing is waited for before
    // returning.
    port->wait_rendering();
}

void LeafParameterPage::OnPreviewPlant()
{
    if (!handler.get())
        return;
    UpdateData(TRUE);
    // Climbs from the handler to the nearest script editor above it; with none among the parents,
    // the button does nothing.
    for (GEditorHandler* up = handler->get_parent(); up; up = up->get_parent())
        if (auto* script_pages = g_cast<LScriptEditorHandler>(up))
        {
            // The whole object is shown by the script's own preview.
            script_pages->OnCmdMsg(ID_PE_SHOW_PREVIEW, CN_COMMAND, nullptr, nullptr);
            return;
        }
}

// ---- the handler ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(LSysLeafParametersHandler, LSysParameterHandler)
ON_COMMAND(ID_PE_SHOW_PREVIEW, OnPePreview)
END_MESSAGE_MAP()

LSysLeafParametersHandler::LSysLeafParametersHandler()
{
    for (int i = 0; i < kChannels; ++i)
    {
        // Each handler has its own copy of the bounds, because collect_channels hands out pointers
        // to them. The values stay 0 until parse reads a leaf.
        channels_of_leaf[i].lower = kLeafChannelRows[i].lower;
        channels_of_leaf[i].upper = kLeafChannelRows[i].upper;
    }
}

Plant* LSysLeafParametersHandler::preview_plant()
{
    return LeafPreviewPlant().get();
}

HermitLeaf* LSysLeafParametersHandler::preview_leaf()
{
    // The plant is built on the first call and reused from then on. Its leaf carries the numbers
    // of whichever handler wrote last, so set_data and get_data overwrite all twelve.
    if (!LeafPreviewPlant().get())
        LeafPreviewPlant().reset(MakeLeafPreviewPlant());
    return FirstLeafOf(LeafPreviewPlant().get());
}

void LSysLeafParametersHandler::parse(const CString& page, int& end, int& start)
{
    const GString parent = field("PARENT=", start, end);
    const GString name = field("PARAMETER=", start, end);
    const GString shape = field("DEFAULT=", start, end);
    GOwned<Plant> built(new Plant);
    PlantLSystemTarget target;
    // The default is only a statement, so it is wrapped into a complete object definition that the
    // plant grammar can parse. A default S is read as "OBJECT Leaf constructor S; end END".
    LParser parser(GString(("OBJECT Leaf constructor " + shape.str() + "; end END").c_str()),
                   new PlantsGrammar);
    // Both conditions are needed: a plant counts only if the build reports success and the parser
    // has not failed.
    const bool ok =
        PlantLSystemTarget::build_plant(&target, built.get(), parser, nullptr, nullptr) &&
        !parser.failed;
    // The numbers are taken as they are, without comparing them with the channel's bounds. If
    // there is no leaf, the earlier values stay, while the names below are still updated.
    if (HermitLeaf* leaf = ok ? FirstLeafOf(built.get()) : nullptr)
        for (int i = 0; i < kChannels; ++i)
            channels_of_leaf[i].value = LeafShapeNumber(*leaf, i);
    parent_page = parent;
    page_name = GString(static_cast<const char*>(page));
    parameter = name;
}

PEPage* LSysLeafParametersHandler::get_editor(CWnd* parent)
{
    auto* page = new LeafParameterPage(this, parent);
    if (!page->Create(g_hSproutgramModule, LeafParameterPage::IDD_LEAF_PARAMETER, parent))
    {
        // set_data has not run yet, so a page that can't be created holds no numbers and is simply
        // freed.
        delete page;
        return nullptr;
    }
    return page;
}

void LSysLeafParametersHandler::set_data(PEPage& page)
{
    auto* leaf_page = dynamic_cast<LeafParameterPage*>(&page);
    HermitLeaf* leaf = preview_leaf();
    if (!leaf_page || !script.get() || !leaf)
        return;
    for (int i = 0; i < kChannels; ++i)
    {
        leaf_page->values[i] = double(channels_of_leaf[i].value);
        LeafShapeNumber(*leaf, i) = channels_of_leaf[i].value;
    }
    // The base class moves the values into the edits, and each changed edit reports back to
    // OnFieldChanged; the flag keeps those reports from starting a preview.
    leaf_page->loading = true;
    GEditorHandler::set_data(page);
    leaf_page->loading = false;
}

int LSysLeafParametersHandler::get_data(PEPage& page)
{
    auto* leaf_page = dynamic_cast<LeafParameterPage*>(&page);
    HermitLeaf* leaf = preview_leaf();
    // The base class's get_data has to come before the loop, which reads the page's values. If it
    // refuses, channels, leaf and script all keep what they had.
    if (!leaf_page || !leaf || !GEditorHandler::get_data(page))
        return 0;
    for (int i = 0; i < kChannels; ++i)
    {
        channels_of_leaf[i].value = float(leaf_page->values[i].get());
        LeafShapeNumber(*leaf, i) = channels_of_leaf[i].value;
    }
    // Runs after the loop, once all twelve numbers are in the leaf, and before the cell tree is
    // invalidated, so that the tree is not rebuilt from a half-changed shape.
    leaf->update_apex();
    if (CellTree* tree = leaf->data.tree)
        tree->invalidate();
    // Vox and Voz reach the script only through this statement, as the loop below leaves them out.
    set_new_default_value(parameter, LeafDefaultStatement(*leaf), GString());
    // For a parameter named Petal with Tx = 1.05, the first pass sets Petal_Tx to "1.050000".
    for (int i : kLeafWriteOrder)
        set_parameter_value(parameter + kLeafChannelRows[i].suffix,
                            FormatLeafNumber(channels_of_leaf[i].value), kNoDefaultEntry);
    return 1;
}

void LSysLeafParametersHandler::collect_channels(TGCollection<VariatorChannelInfo>& list)
{
    for (int i = 0; i < kChannels; ++i)
    {
        LSysLeafChannel& channel = channels_of_leaf[i];
        // The info holds pointers into this handler's channels, so the handler must outlive the
        // list's use of them. All twelve are offered, Vox and Voz included.
        auto* info = new LSysVarFloatChannelInfo(this, parameter + kLeafChannelRows[i].suffix,
                                                 kNoDefaultEntry, &channel.value, &channel.lower,
                                                 &channel.upper);
        // With exponent 3, a mutation amount of 0.5 acts on a tangent as 0.125.
        if (kLeafChannelRows[i].tangent)
            info->exponent = kTangentMutationExponent;
        list.insert(info);
    }
}

void LSysLeafParametersHandler::OnPePreview()
{
    // With no active page, or one of another type, the cast gives null and the command does
    // nothing.
    if (auto* page = dynamic_cast<LeafParameterPage*>(get_active_editor()))
        page->preview();
}
