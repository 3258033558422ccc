// The plant build: the target "PLANT::Builder" that grows a cell-tree
// plant from a source and loads the materials its commands name, and the
// manager of a plant source's window (its template, and `MATERIAL`
// statements made from dropped library shaders).
//
// `PlantLSystemTarget` ("PLANT::Builder": `build_plant`, `load_materials`), `RTLSystemTarget`
// ("RT_PLANT::Builder": inserts an `RTLSystem`, "RTLSystem::RenderingTimeLSystem", edited by
// `RTLSystemHandler`) and `PlantLSysManager` (the template, `MATERIAL` statements of dropped
// library shaders, `PLOT` statements of dropped plots, the name expansion and the sample plant of
// the visual editors).
#pragma once

#include "plugins/Growscript/ScriptGrammar.h"

#include <vector>

class CellTreeTranslator;
class LParser;
class Plant;

class PlantLSystemTarget : public ScriptLSystemTarget
{
public:
    /// Builds a new plant from the source; on success it is the output,
    /// else the parser's error is the target's and the plant is condemned.
    bool build_from(const CString& text, Symbol* start, GStringSuite* strings) override;
    CLSystemViewManager* make_view_manager() override;

    /// Parses with the parser (made over the source with a new plant
    /// grammar, which the build owns from here on) and grows the plant's
    /// cells; false on a parse error or a material that does not load.
    /// The target only receives the resident flag. Given `drawing`, the
    /// build runs inside a drawing: it asks nothing, writes no report and
    /// hands its messages over there instead of showing them.
    static bool build_plant(ScriptLSystemTarget* target, Plant* plant, LParser& parser,
                            Symbol* start, GStringSuite* strings,
                            std::vector<GString>* drawing = nullptr);
    /// The translator's material list as the plant's materials, in order;
    /// false (the plant keeps its table) at the first that does not load.
    static bool load_materials(CellTreeTranslator& translator);
    /// The file's extension, in any case, is "ODB".
    static bool is_object_database_file(const GString& file);

    G_DECLARE_META()
};

/// "RT_PLANT::Builder": builds no cells; inserts a render-time plant of
/// the source with one undoable command. A source with errors is inserted
/// all the same and fails when first drawn.
class RTLSystemTarget : public PlantLSystemTarget
{
public:
    bool build_from(const CString& text, Symbol* start, GStringSuite* strings) override;
    G_DECLARE_META()
};

class PlantLSysManager : public ScriptManager
{
public:
    /// The whole text replaced by the plant template, as one undoable edit.
    void scratch_template() override;
    /// Copy for a library shader, a function plot or an object from
    /// elsewhere; nothing for a drag from this manager's own view.
    DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point) override;
    /// A shader becomes a MATERIAL statement at the point and a function
    /// plot a PLOT statement; other objects go as the base manager places
    /// them.
    BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point) override;

    /// The MATERIAL statement of a shader at the place: the file before the
    /// first "<", the resource after it without its closing ">".
    static GString MaterialStatement(const GString& place);
    /// The PLOT statement that reads the plot at the place; empty for a
    /// place that a quoted string of a source cannot hold (a double quote
    /// or a line break would end the string and run the rest as commands).
    static GString PlotStatement(const GString& place);

    /// The selected keyword replaced by its ready statement (an unknown
    /// name by a message undone with the editor's undo); HERMITLEAF, FILL
    /// and a selected leaf or fill statement open the visual editor on the
    /// sample plant instead.
    void expand_name() override;
    /// The property editor back to the scene when it edits the sample.
    void finalize() override;
    /// The sample plant of that kind (1 leaf, 2 fuzzy cell), made when
    /// missing or of the other kind, its first cell in the property editor.
    static bool prepare_sample_plant(int kind);
    /// The prepared sample in the property editor's preview window, the
    /// page told the source view.
    void show_sample(int kind);
    /// The sample's leaf or fill as a statement in place of the selection,
    /// one undoable edit; nothing is written without a selection.
    void write_back_leaf();
    void write_back_fill();
    /// Each number before a "," or a ";" without the zeros that end its
    /// fraction, and without its point when none of the fraction is left.
    static GString trim_number_zeros(const GString& text);
    /// The plant the visual editors work on, or null.
    static Plant* sample();

    G_DECLARE_META()
};
