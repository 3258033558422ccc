/*
 * Turns grammar text into a plant and serves the editor view in which that text is written. The
 * normal target parses the text, derives the grammar through a CellTreeTranslator that grows cells
 * in a new Plant, then loads the materials the run has named; a failure at any stage leaves the
 * target without output and with an error to show. The render-time target skips all this and puts
 * an object holding the text into the scene. The view manager fills in the template and turns
 * dropped shaders and plots into statements at the drop point.
 */
#include "plugins/Sproutgram/PlantTarget.h"

#include "plugins/Sproutgram/CellTreeTranslator.h"
#include "plugins/Sproutgram/FunctionOnGrid.h"
#include "plugins/Sproutgram/PlantsGrammar.h"
#include "plugins/Sproutgram/RenderTimePlant.h"
#include "plugins/Sproutgram/SproutgramModule.h"
#include "plugins/Sproutgram/SproutgramResource.h"

#include "app/viewports/CreationCommands.h"
#include "base/RedirectionFile.h"
#include "base/ResourceFile.h"
#include "gui/GLongTask.h"
#include "gui/application/ScriptConsent.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/objectdb/ObjectDatabase.h"
#include "gui/responders/GMover.h"
#include "image/GTools.h"
#include "plugins/Grammarcore/LSystemItems.h"
#include "plugins/Grammarcore/Parser.h"
#include "plugins/Grammarcore/Scanning.h"
#include "plugins/lsystem/LSystemView.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/Plant.h"

#include <cctype>
#include <cstdio>
#include <memory>

G_IMPLEMENT_RTTI(PlantLSystemTarget, ScriptLSystemTarget)
const GMetaClass PlantLSystemTarget::gMetaClass_(&g_hSproutgramModule,
                                                 PlantLSystemTarget::gTypeInfo_, "PLANT::Builder",
                                                 &GDefaultBuilder<PlantLSystemTarget>,
                                                 &GDefaultDestroyer<PlantLSystemTarget>,
                                                 &ScriptLSystemTarget::gMetaClass_);
const GMetaClass* PlantLSystemTarget::getMetaClass() const
{
    return &gMetaClass_;
}
G_IMPLEMENT_RTTI(RTLSystemTarget, PlantLSystemTarget)
const GMetaClass RTLSystemTarget::gMetaClass_(&g_hSproutgramModule, RTLSystemTarget::gTypeInfo_,
                                              "RT_PLANT::Builder",
                                              &GDefaultBuilder<RTLSystemTarget>,
                                              &GDefaultDestroyer<RTLSystemTarget>,
                                              &PlantLSystemTarget::gMetaClass_);
const GMetaClass* RTLSystemTarget::getMetaClass() const
{
    return &gMetaClass_;
}
G_IMPLEMENT_META(PlantLSysManager, ScriptManager, &g_hSproutgramModule)

namespace
{
const char kPlantReportFile[] = "lobject.rep";
/// The label of a plant whose source did not build.
const char kFailedPlantLabel[] = "??";
/// The file code of a file that could not be opened at all, and of a
/// missing object.
constexpr long kFileNotOpened = 4;
constexpr long kNoSuchObject = -1001;

/// The ancestor the template names; it stands beside the module.
const char kTemplateAncestor[] = "startup0.l";

/// Lets the redirection find the template's ancestor beside the module when
/// it finds none elsewhere (a redirection of its own when there is none).
void FindTemplateAncestorBesideModule()
{
    char path[1024] = {};
    // A return of 0 means the module's path is unknown, and the redirection is then left
    // untouched.
    if (::GetModuleFileNameA(g_hSproutgramModule, path, sizeof path) == 0)
        return;
    const GString folder = GFile(path).get_directory();
    const GFile shipped(folder.c_str(), kTemplateAncestor);
    if (!shipped.exists())
        return;
    // The ancestor the module ships runs without a question; a copy that
    // was changed asks like any other source.
    GObjectPlace place(Scaner::makeFromString(shipped));
    if (GObject* object = place.get(false))
    {
        if (auto* text = g_cast<LObject>(object))
            ScriptConsent::TrustShipped(text->get_string());
        // The object fetched from the place is owned here. A streamable one goes through
        // GStreamable::destroy, any other through plain delete.
        if (auto* streamable = g_cast<GStreamable>(object))
            GStreamable::destroy(streamable);
        else
            delete object;
    }
    RedirectionFile* redirection = fpbase::GetRedirectionFile();
    GString found;
    // An ancestor found through the existing redirection wins, so the copy beside the module is
    // only a fallback.
    if (redirection && redirection->locate(kTemplateAncestor, found))
        return;
    if (!redirection)
    {
        redirection = new RedirectionFile;
        fpbase::SetRedirectionFile(redirection);
    }
    redirection->update_redirection(kTemplateAncestor, folder.c_str(), true);
}

GString PlantString(unsigned id)
{
    return GString(g_hSproutgramModule, id);
}

/// Keeps the messages of a material that was not found: the box (file or
/// name, then the code) and the status line.
void ReportMissingMaterial(CellTreeTranslator& run, const GString& what, long code)
{
    // The code goes into the run's report only; the message below names just the file or resource.
    run.report(what + GString::Format(PlantString(IDS_NOT_FOUND_CODE).c_str(), code));
    MsgBox::put_information(PlantString(IDS_RESOURCE_NOT_FOUND).c_str(), what.c_str());
}

/// The material of one entry, or null after reporting why not.
Shader* LoadPlantMaterial(CellTreeTranslator& run, const resName& entry)
{
    const GString& file = entry.first;
    const GString& resource = entry.second;
    std::unique_ptr<GStreamable> loaded;
    if (PlantLSystemTarget::is_object_database_file(file))
    {
        ObjectDatabase database;
        // A file can open and still carry an error, so both are tested; the report then gives the
        // file's own code, or 4 when it never opened.
        if (!database.open(file.c_str(), IO_Read) || database.error())
        {
            ReportMissingMaterial(run, file,
                                  database.is_open() ? database.error() : kFileNotOpened);
            return nullptr;
        }
        GResourcePath path;
        // The name is a path within the database: everything but the last part chooses the folder
        // and the last part the object.
        path.parse_readable_form(resource.c_str());
        loaded.reset(database.get_object(path.parent(), path.last().c_str()));
        if (!loaded)
        {
            ReportMissingMaterial(run,
                                  GString::Format(PlantString(IDS_NAME_IN_FILE).c_str(),
                                                  resource.c_str(), file.c_str()),
                                  kNoSuchObject);
            return nullptr;
        }
    }
    else
    {
        ResourceFile resources;
        if (!resources.open(file.c_str(), IO_Read) || resources.error())
        {
            ReportMissingMaterial(run, file,
                                  resources.is_open() ? resources.error() : kFileNotOpened);
            return nullptr;
        }
        // The type is set before the lookup, so that the name is searched among shader resources.
        resources.set_type(Shader::resource_type);
        loaded.reset(resources.get(resource.c_str()));
        if (!loaded)
        {
            ReportMissingMaterial(run, resource, kNoSuchObject);
            return nullptr;
        }
    }
    auto* shader = g_cast<Shader>(loaded.get());
    // Being a shader is not enough: one of another type, such as a lone texture, is refused as
    // well.
    if (!shader || shader->getType() != Shader::MaterialShader)
    {
        run.report(
            GString::Format(PlantString(IDS_NOT_MATERIAL).c_str(), file.c_str(), resource.c_str()));
        if (loaded)
            GStreamable::destroy(loaded.release());
        return nullptr;
    }
    // Ownership passes to the returned pointer, which refers to the same object; without the
    // release it would be deleted on return.
    loaded.release();
    return shader;
}

} // namespace

bool PlantLSystemTarget::is_object_database_file(const GString& file)
{
    const std::string& name = file.str();
    const size_t dot = name.rfind('.');
    // A dot followed by a slash belongs to a folder name: "lib.odb/bark" has no extension of its
    // own and gives false.
    if (dot == std::string::npos || name.find_first_of("/\\", dot) != std::string::npos)
        return false;
    std::string extension = name.substr(dot + 1);
    // Case is ignored, so "oak.odb" and "oak.Odb" both match, while "oak.odb.bak" is judged by
    // "bak" and does not. The cast is needed because toupper is undefined for negative char
    // values.
    for (char& c : extension)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return extension == "ODB";
}

bool PlantLSystemTarget::build_from(const CString& text, Symbol* start, GStringSuite* strings)
{
    // A source that runs itself through RUN stops at the limit of runs.
    if (refused_as_too_deep())
        return false;
    // Lives until this method returns, so a build started from within this one is counted one
    // level deeper.
    NestingLevel level;
    GWaitCursor wait;
    GTools::ResetInterrupt();
    // The former plant is dropped before the build starts, so a failure cannot leave it behind as
    // if it were the new result.
    output.reset();
    FindTemplateAncestorBesideModule();
    auto* plant = new Plant;
    LParser parser(GString(text.str()), new PlantsGrammar);
    // Emptied before the build because a non-empty text afterwards means that build_plant has
    // already given the reason.
    error_message = "";
    const bool built = build_plant(this, plant, parser, start, strings);
    // Both are asked, since the parser carries a failure flag of its own beside the returned
    // result.
    if (built && !parser.failed)
    {
        output = plant;
        return true;
    }
    error_position = parser.error_position;
    error_line = parser.error_line;
    error_token = parser.error_token;
    // A derivation stopped at its budget has said why.
    if (error_message.IsEmpty())
        error_message = parser.get_error_message().c_str();
    // An error inside another source names its own place; otherwise the error lies in the text the
    // parser was given.
    error_place = parser.error_place.length()
                      ? GObjectPlace(Scaner::makeFromString(parser.error_place))
                      : parser.place;
    plant->set_label(kFailedPlantLabel);
    plant->condemn();
    return false;
}

// Grows the cells into a plant the caller has made and keeps owning, whatever the result. Without
// a target, the error text and the resident flag have nowhere to go. A drawing list switches the
// run to collecting its messages there instead of showing them, and no report file is written.
bool PlantLSystemTarget::build_plant(ScriptLSystemTarget* target, Plant* plant, LParser& parser,
                                     Symbol* start, GStringSuite* strings,
                                     std::vector<GString>* drawing)
{
    // The plant needs a suite and a state that knows its tree before the run, as the commands
    // build their cells from that state.
    auto* suite = new CellSuite;
    plant->root = suite;
    plant->current_suite = suite;
    plant->state.tree = plant;
    parser.newGStringTable(strings);

    Grammar* grammar = parser.grammar;
    // Grammar and translator refer to each other, and the link is made before parsing so that
    // commands set up by the parser can already reach the translator.
    auto* translator = new CellTreeTranslator(grammar, plant);
    translator->drawing = drawing != nullptr;
    grammar->translator = translator;
    translator->strings = parser.strings;
    if (!parser.parse())
    {
        // The parser frees the grammar and its translator.
        parser.freeOnFailure();
        return false;
    }
    // Only a parse that succeeded passes the grammar and translator to this method, so they are
    // wrapped after that test; wrapping them earlier would free them twice on failure.
    std::unique_ptr<Grammar> ownedGrammar(grammar);
    std::unique_ptr<CellTreeTranslator> ownedTranslator(translator);
    // Taken again because parsing may have left the parser with a different table from the one
    // seen above.
    translator->strings = parser.strings;

    plant->put_information(PlantString(IDS_RUNNING_ENGINE));
    // Collects the file and name pairs of the materials the run asks for; they are loaded only
    // after the derivation has ended.
    auto names = std::make_unique<ResCollection>();
    translator->materialNames = names.get();
    // The start symbol works both ways: its values override those of the same name before the
    // derivation, and the results are copied back into it afterwards.
    if (start)
        grammar->copySameNameValuesFrom(start);
    if (!drawing)
        grammar->Report(kPlantReportFile);
    // A source that grows without end stops at the settings' budget.
    grammar->limitDerivation(Grammar::SettingsBudget());
    grammar->derive();
    if (start)
        start->copySameNameValuesFrom(grammar);
    plant->set_label(grammar->object_name.c_str());

    bool result = true;
    if (const std::string& stopped = grammar->budgetError(); !stopped.empty())
    {
        // Nothing of a stopped derivation is kept. The target's caller
        // says why; without one it is said here.
        const std::string line = grammar->object_name.str() + ": " + stopped;
        if (!target)
            std::fprintf(stderr, "%s\n", line.c_str());
        // The parser's flag is set along with the result, so the caller's test fails on either
        // one.
        plant->freeDynamicData();
        parser.failed = true;
        result = false;
        if (target)
            target->error_message = line.c_str();
        if (drawing)
            drawing->push_back(GString(line.c_str()));
    }
    if (plant->root)
    {
        // The box is made only once every material has loaded. One missing material discards the
        // whole plant instead of leaving it partly dressed.
        if (load_materials(*translator))
            plant->make_undisturbed_box();
        else
        {
            parser.error_code = 38;
            parser.failed = true;
            result = false;
            plant->freeDynamicData();
        }
    }
    if (drawing)
        drawing->insert(drawing->end(), translator->messages().begin(),
                        translator->messages().end());
    else
        translator->show_messages();
    // The translator's pointer is cleared before the collection it refers to is freed.
    translator->materialNames = nullptr;
    names.reset();
    plant->put_information(GString());
    if (target)
        target->resident = translator->resident;

    // The table goes before the translator that names it.
    translator->strings = nullptr;
    parser.freeGStringTable();
    // Locals are destroyed in reverse order, so the translator goes before the grammar; clearing
    // the link keeps the grammar from holding a dead pointer meanwhile.
    grammar->translator = nullptr;
    return result;
}

bool PlantLSystemTarget::load_materials(CellTreeTranslator& translator)
{
    MsgBox::put_information("%s", PlantString(IDS_LOADING_MATERIALS).c_str());
    // The table stays local until it is complete, so an early return frees it and leaves the
    // plant's materials unchanged. Materials go in by the order of their names. With no names at
    // all, an empty table is set and the result is true.
    auto table = std::make_unique<MaterialsTable>();
    ResCollection& names = *translator.materialNames;
    for (long i = 0; i < names.getCount(); ++i)
    {
        Shader* material = LoadPlantMaterial(translator, *names.at(i));
        if (!material)
            return false;
        table->insert(material);
    }
    translator.tree->set_materials(table.release());
    return true;
}

bool RTLSystemTarget::build_from(const CString& text, Symbol*, GStringSuite*)
{
    GWaitCursor wait;
    GTools::ResetInterrupt();
    // The output stays empty even on success, because the plant goes into the scene through the
    // command below and not through this target.
    output.reset();
    FindTemplateAncestorBesideModule();
    auto* plant = new RTLSystem(GString(text.str()));
    // The text is the user's own; an ancestor it reaches may not be.
    plant->ask_to_run();
    auto* insert = new InsertObjectInSceneCommand;
    insert->set_object(plant);
    // Set before Do so that the insertion can be undone.
    insert->SetEnableUndo(true);
    insert->Do();
    return true;
}

CLSystemViewManager* PlantLSystemTarget::make_view_manager()
{
    return new PlantLSysManager;
}

// ---- view manager --------------------------------------------------------------------------

void PlantLSysManager::scratch_template()
{
    if (!view)
        return;
    const GString text = PlantString(IDS_PLANT_TEMPLATE);
    CEdit& edit = view->GetEditCtrl();
    // Selects the whole text, so that ReplaceSel overwrites it rather than inserting into it. If
    // the template string is empty, the text stays and is merely left selected.
    edit.SetSel(0, -1);
    if (text.isEmpty())
        return;
    edit.ReplaceSel(text.c_str(), TRUE);
    // The edit changed the text: the source must be saved before it builds.
    if (CDocument* document = view->GetDocument())
        document->SetModifiedFlag(TRUE);
}

// Splits a place of the form file<resource>: "woods.odb<Bark>" gives file="woods.odb" and
// resource="Bark". Every closing bracket at the end is removed, and a place without an opening one
// gives two empty strings.
GString PlantLSysManager::MaterialStatement(const GString& place)
{
    const std::string& all = place.str();
    std::string file, resource;
    const size_t open = all.find('<');
    if (open != std::string::npos)
    {
        file = all.substr(0, open);
        resource = all.substr(open + 1);
        while (!resource.empty() && resource.back() == '>')
            resource.pop_back();
    }
    return GString(("  MATERIAL file=\"" + file + "\", resource=\"" + resource + "\";").c_str());
}

GString PlantLSysManager::PlotStatement(const GString& place)
{
    const std::string& text = place.str();
    // A quote or line break in the place would end the quoted name early, so an empty statement is
    // returned and the drop handler inserts nothing.
    if (text.find_first_of("\"\r\n") != std::string::npos)
        return GString();
    return GString(("  PLOT name=\"" + text + "\";").c_str());
}

DROPEFFECT PlantLSysManager::OnDragOver(COleDataObject* data, DWORD keyState, CPoint point)
{
    const GMover* mover = GMover::GetMover(data, 0);
    // A drag that began in this same view is refused here, as is data that carries no mover.
    if (!mover || (view && mover->get_sender() == view))
        return DROPEFFECT_NONE;
    for (DraggedObjectsIterator it(data); it; ++it)
    {
        // One suitable object among those dragged is enough to offer a copy. A shader must also
        // lie in an object database; a plot may come from anywhere.
        if (it.isKindOf(&Shader::gMetaClass_) && CLSystemViewManager::isODBLocation(it.place()))
            return DROPEFFECT_COPY;
        if (it.isKindOf(&FunctionOnGrid::gMetaClass_))
            return DROPEFFECT_COPY;
    }
    return CLSystemViewManager::OnDragOver(data, keyState, point);
}

BOOL PlantLSysManager::OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point)
{
    if (!view)
        return FALSE;
    GWaitCursor wait;
    bool placed = false;
    for (DraggedObjectsIterator it(data); it; ++it)
    {
        const GObjectPlace* where = it.place();
        // An object without a place yields an empty string, which the statement builders accept.
        const GString place = where ? where->get_string() : GString();
        if (it.isKindOf(&Shader::gMetaClass_))
            view->insert_at(MaterialStatement(place), point);
        else if (it.isKindOf(&FunctionOnGrid::gMetaClass_))
        {
            const GString statement = PlotStatement(place);
            if (!statement.isEmpty())
                view->insert_at(statement, point);
        }
        else
            continue;
        // Reached by a plot even when its statement was refused, so the base does not insert that
        // place either. Objects of other kinds skip this line, and reach the base only if no
        // shader or plot was in the drop.
        placed = true;
    }
    // The base would put a dropped shader's or plot's place in once more.
    if (!placed)
        CLSystemViewManager::OnDrop(data, effect, point);
    return TRUE;
}
