// The plant source's name expansion: keywords become ready statements, and
// leaf and fill statements are shaped on a sample plant in the visual
// editors and written back in place of the selection.
#include "plugins/Sproutgram/CellSamplePages.h"
#include "plugins/Sproutgram/PlantTarget.h"
#include "plugins/Sproutgram/PlantsGrammar.h"
#include "plugins/Sproutgram/SproutgramModule.h"
#include "plugins/Sproutgram/SproutgramResource.h"

#include "app/editor/PropertiesEditor.h"
#include "plugins/Grammarcore/Parser.h"
#include "plugins/lsystem/LSystemView.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/FuzzyCell.h"
#include "scene3d/vegetation/HermitLeaf.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/SamplePlants.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cctype>
#include <cstdio>
#include <string>

namespace
{
constexpr int kLeafSample = 1;
constexpr int kFillSample = 2;
// Goes into the source in place of a name that matches no row, through the same undoable
// replacement as a real expansion.
const char kNotExtendable[] = "<The selection is not extendable. Press Alt+Bksp for undo.>";

/// The module-wide sample plant, freed when the module unloads.
ModuleSamplePlant& SourceSamplePlant()
{
    // Built on the first call and shared by every function here, so a shape edited in one
    // expansion is still there for the next.
    static ModuleSamplePlant plant;
    return plant;
}

/// The sample's material: Phong terms and a light green.
Shader* MakeSampleMaterial()
{
    auto* material = new Shader(Shader::MaterialShader);
    material->insert(new PhongPhotometricShader(0.8f, 0.5f, 0.2f, 1.0f));
    material->insert(new ConstantColorShader(RGB_Color{100, 255, 70}));
    return material;
}

Cell* FirstSampleCell(Plant* plant)
{
    // A missing plant, a plant without a root and an empty root all give null, so callers test
    // just the cell.
    if (!plant || !plant->root || plant->root->getCount() == 0)
        return nullptr;
    return plant->root->at(0);
}

// Each row sets either `statement` or `sample` and leaves the other 0; `expand_name` looks at
// `sample` first.
struct Expansion
{
    const char* name;
    unsigned statement; ///< 0: the kind of sample opened instead
    int sample;
};
// Names are compared whole, in upper case, so "LE" matches its own row and not "LEAF". No name
// appears twice, so the order of rows doesn't matter.
const Expansion kExpansions[] = {
    {"MEMBER", IDS_MEMBER_SKELETON, 0},
    {"ME", IDS_MEMBER_SKELETON, 0},
    {"HERMITLEAF", 0, kLeafSample},
    {"LEAF", 0, kLeafSample},
    {"LE", 0, kLeafSample},
    {"FILL", 0, kFillSample},
    {"FI", 0, kFillSample},
    {"STUMP", IDS_STUMP_STATEMENT, 0},
    {"S", IDS_STUMP_STATEMENT, 0},
    {"JUMP", IDS_JUMP_STATEMENT, 0},
    {"J", IDS_JUMP_STATEMENT, 0},
    {"LINE", IDS_LINE_STATEMENT, 0},
    {"LI", IDS_LINE_STATEMENT, 0},
    {"TAPE", IDS_TAPE_STATEMENT, 0},
    {"T", IDS_TAPE_STATEMENT, 0},
    {"FORCE", IDS_FORCE_STATEMENT, 0},
    {"FO", IDS_FORCE_STATEMENT, 0},
    {"NOISE", IDS_NOISE_STATEMENT, 0},
    {"N", IDS_NOISE_STATEMENT, 0},
    {"AXIS", IDS_AXIS_STATEMENT, 0},
    {"A", IDS_AXIS_STATEMENT, 0},
};

/// The view's selected text; empty without a selection.
std::string SelectedText(CEdit& edit)
{
    int start = 0, end = 0;
    edit.GetSel(start, end);
    if (end <= start)
        return {};
    CString all;
    edit.GetWindowText(all);
    const std::string& text = all.str();
    // `substr` throws for a start beyond the text but merely shortens a length that runs past its
    // end, so the start alone needs this test.
    if (size_t(start) >= text.size())
        return {};
    return text.substr(size_t(start), size_t(end - start));
}

/// The text in place of the selection as one undoable edit; the source
/// must then be saved before it builds.
void ReplaceSelection(CLSystemView& view, const GString& text)
{
    view.GetEditCtrl().ReplaceSel(text.c_str(), TRUE);
    if (CDocument* document = view.GetDocument())
        document->SetModifiedFlag(TRUE);
}

/// A format of this module filled in; the numbers the caller gives.
template <class... Numbers> GString FormatStatement(unsigned format, Numbers... numbers)
{
    // The arguments pass through C varargs, so their order and types must match the conversions in
    // the resource string. That is why callers cast each value to `double` or `int`.
    const GString pattern(g_hSproutgramModule, format);
    char text[1024] = {};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    // A result longer than 1023 characters is cut, still with its terminator.
    std::snprintf(text, sizeof text, pattern.c_str(), numbers...);
#pragma GCC diagnostic pop
    return GString(text);
}

/// The cells of the branch and of the branches below it now belong to the
/// sample; nothing of theirs may point into the built plant, which goes.
void AdoptSampleCells(CellSuite& suite, Plant& built, Plant& sample)
{
    for (long i = 0; i < suite.getCount(); ++i)
    {
        Cell* cell = suite.at(i);
        cell->data.tree = &sample;
        // Only a link to the built plant's own state is redirected. Links from cell to cell stay
        // valid because the cells themselves are not copied.
        if (cell->data.previous == &built.state)
            cell->data.previous = &sample.state;
        if (cell->branch)
            AdoptSampleCells(*cell->branch, built, sample);
    }
}

/// The built plant's cells in the sample plant, which owns them from here.
void MoveCellsIntoSample(Plant& built, Plant& sample)
{
    // The sample's old cells go first, then both of the built plant's pointers are cleared so that
    // it no longer refers to the cells when its owner frees it. The built root must hold at least
    // one cell, since `at(0)` is used below.
    delete sample.root;
    sample.root = built.root;
    sample.current_suite = built.root;
    built.root = nullptr;
    built.current_suite = nullptr;
    AdoptSampleCells(*sample.root, built, sample);
    // Material numbers index a plant's own table; the first cell takes entry 0 of the sample's
    // table in place of its number in the built plant.
    sample.root->at(0)->data.material = 0;
    sample.invalidate();
}

} // namespace

Plant* PlantLSysManager::sample()
{
    return SourceSamplePlant().get();
}

// Shortens only numbers that stand directly before a comma or semicolon: "a=0.500000,b=-2.000000;"
// becomes "a=0.5,b=-2;". Text after the last separator is copied unchanged.
GString PlantLSysManager::trim_number_zeros(const GString& text)
{
    const std::string& in = text.str();
    std::string out;
    out.reserve(in.size());
    // Everything before `done` is already in `out`. The backward scan stops there, which also
    // keeps it from running below index 0.
    size_t done = 0;
    for (size_t at = 0; at < in.size(); ++at)
    {
        if (in[at] != ',' && in[at] != ';')
            continue;
        size_t begin = at;
        while (begin > done && (std::isdigit(static_cast<unsigned char>(in[begin - 1])) ||
                                in[begin - 1] == '.' || in[begin - 1] == '-'))
            --begin;
        out.append(in, done, begin - done);
        std::string number = in.substr(begin, at - begin);
        // Without a decimal point the zeros are significant: 100 stays 100.
        if (number.find('.') != std::string::npos)
        {
            while (!number.empty() && number.back() == '0')
                number.pop_back();
            if (!number.empty() && number.back() == '.')
                number.pop_back();
            // ".000" loses all its characters and "-.0" keeps just the sign; the added zero keeps
            // them numbers.
            if (number.empty() || number == "-")
                number += '0';
        }
        out += number;
        out += in[at];
        done = at + 1;
    }
    out.append(in, done, std::string::npos);
    return GString(out.c_str());
}

// True means the sample has a first cell, even when no property editor exists to show it.
bool PlantLSysManager::prepare_sample_plant(int kind)
{
    Shader* material = MakeSampleMaterial();
    Cell* first = FirstSampleCell(SourceSamplePlant().get());
    // A sample that already starts with the right kind of cell is kept with its edits; the new
    // material is then not needed and is freed. Otherwise the material goes to the new sample.
    const bool fits = (kind == kLeafSample && g_cast<HermitLeaf>(first)) ||
                      (kind == kFillSample && g_cast<FuzzyCell>(first));
    if (fits)
        GStreamable::destroy(material);
    else
    {
        SourceSamplePlant().reset();
        SourceSamplePlant().reset(sample_plant(kind, material));
    }
    // Read again because `first` may belong to the plant just replaced.
    Cell* cell = FirstSampleCell(SourceSamplePlant().get());
    if (!cell)
        return false;
    if (PropertiesEditor* editor = PropertiesEditor::get_editor())
        editor->set_new_object(cell, false, true);
    return true;
}

// Prepares the sample again even after `expand_name` did so: once cells have been moved in, this
// call hands the editor the new first cell in place of the deleted one.
void PlantLSysManager::show_sample(int kind)
{
    PropertiesEditor* editor = PropertiesEditor::get_editor();
    if (!prepare_sample_plant(kind) || !editor || !editor->get_current_page())
        return;
    if (auto* page = dynamic_cast<CellSamplePage*>(editor->get_current_page()))
        page->source_view = view;
    GProjection* window = GEditorHandler::GetPreviewWnd(1);
    WorldViewPort* port = window ? window->get_viewport() : nullptr;
    Plant* plant = SourceSamplePlant().get();
    if (!port || !plant)
        return;
    G3D_ObjectListToRender list;
    list.insert(plant);
    window->BringWindowToTop();
    port->set_rendering_list(list);
    port->look_at_object(plant, false, true);
    // A rendering still running would keep its type.
    port->wait_rendering();
    port->set_renderer_type(RendererType::SoftwarePixel);
    // `SendMessage` returns after the port has handled the redraw, so the wait below comes after
    // the request and not before it.
    if (port->GetSafeHwnd())
        port->SendMessage(WorldViewPort::kRedrawMessage, 0, 0);
    port->wait_rendering();
}

void PlantLSysManager::expand_name()
{
    if (!view)
        return;
    const std::string selection = SelectedText(view->GetEditCtrl());
    if (selection.empty())
        return;
    // A statement needs both signs. "LEAF;" has no "=", so it is looked up as a name, matches no
    // row and is replaced by the not-extendable text.
    if (selection.find('=') != std::string::npos && selection.find(';') != std::string::npos)
    {
        int kind = 0;
        // Case matters here, unlike in the name lookup. A selection containing both words counts
        // as a leaf, and one with neither leaves the source untouched.
        if (selection.find("HERMITLEAF") != std::string::npos)
            kind = kLeafSample;
        else if (selection.find("FILL") != std::string::npos)
            kind = kFillSample;
        else
            return;
        GOwned<Plant> built(new Plant);
        PlantLSystemTarget target;
        // The parser takes whole objects, so the selection is wrapped as the constructor of a
        // minimal one.
        LParser parser(GString(("OBJECT Selection CONSTRUCTOR " + selection + " END END").c_str()),
                       new PlantsGrammar);
        const bool ok =
            PlantLSystemTarget::build_plant(&target, built.get(), parser, nullptr, nullptr) &&
            !parser.failed;
        // The sample is touched only after the build has succeeded and produced a cell, so a
        // selection that doesn't parse leaves the previous sample as it was.
        if (ok && FirstSampleCell(built.get()) && prepare_sample_plant(kind))
        {
            MoveCellsIntoSample(*built, *SourceSamplePlant().get());
            show_sample(kind);
        }
        return;
    }
    std::string name = selection;
    for (char& c : name)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    GString replacement(kNotExtendable);
    for (const Expansion& row : kExpansions)
    {
        if (name != row.name)
            continue;
        // The source keeps its selection here; the write-back functions replace it later.
        if (row.sample)
        {
            show_sample(row.sample);
            return;
        }
        replacement = GString(g_hSproutgramModule, row.statement);
        break;
    }
    ReplaceSelection(*view, replacement);
}

// Reads the values from the sample's cell, not from the editor page, and does nothing when the
// first cell is no leaf.
void PlantLSysManager::write_back_leaf()
{
    auto* leaf = g_cast<HermitLeaf>(FirstSampleCell(SourceSamplePlant().get()));
    if (!leaf)
        return;
    const GString text = trim_number_zeros(
        FormatStatement(IDS_LEAF_STATEMENT_FORMAT, double(leaf->Tz), double(leaf->Tx),
                        double(leaf->Vox), double(leaf->Voz), double(leaf->Vtx), double(leaf->Vtz),
                        double(leaf->Wox), double(leaf->Woy), double(leaf->Woz), double(leaf->Wtx),
                        double(leaf->Wty), double(leaf->Wtz)));
    // With nothing selected, `ReplaceSel` would insert at the caret, so the statement is dropped
    // instead.
    if (view && !SelectedText(view->GetEditCtrl()).empty())
        ReplaceSelection(*view, text);
}

void PlantLSysManager::write_back_fill()
{
    auto* cell = g_cast<FuzzyCell>(FirstSampleCell(SourceSamplePlant().get()));
    if (!cell)
        return;
    // The kind and the seed are passed as integers, the count as a `double` like the lengths and
    // angles.
    const GString text = trim_number_zeros(
        FormatStatement(IDS_FILL_STATEMENT_FORMAT, int(cell->needleKind), double(cell->length),
                        double(cell->needleCount), int(cell->seed), double(cell->needleAngle)));
    if (view && !SelectedText(view->GetEditCtrl()).empty())
        ReplaceSelection(*view, text);
}

// Moves the editor to the scene only if it still shows the sample's first cell; an object chosen
// in the meantime stays.
void PlantLSysManager::finalize()
{
    Cell* first = FirstSampleCell(SourceSamplePlant().get());
    PropertiesEditor* editor = PropertiesEditor::get_editor();
    if (first && editor && editor->get_current_object() == first)
        editor->set_new_object(G3D_Object::Scene(), false, true);
}
