// The plant module's handle: its meta-classes and resources name it.
//
// Road of a plant build: F7 on a source without a target line (or with "//TARGET=PLANT") builds
// "PLANT::Builder". `build_from` makes a `Plant` and an `LParser` over the text with a new
// `PlantsGrammar` (which collects the script commands and the plant commands); `build_plant` gives
// the plant an empty root suite, installs a `CellTreeTranslator` on it as the grammar's translator
// with the parser's string table, parses (a parse error frees grammar and translator through the
// parser and the plant is labelled "??" and condemned, so no plant reaches the scene), shows
// "Running L-Objects engine...", hands the translator a material list of its own, reports and
// derives.
//
// Each plant command moves the plant's walking state (`CellTree::state`): a cell step sets the
// origin to the apex, moves the apex by the length along X and builds the cell from the state into
// the current suite; "[" saves the whole state with the current suite and appends a joint cell
// whose new branch becomes the current suite, "]" puts both back (an unmatched "]" does nothing).
// `MATERIAL` registers its (file, resource) pair, the same pair getting the same index.
//
// After the derivation the plant is labelled with the object's name, `load_materials` puts "Loading
// materials..." on the status line and reads each pair from a resource file or, for an ".odb" file
// in any case, a library, into a new materials table in list order; the first that fails drops the
// plant's cells and reports "object creation error". The messages the commands and the loading kept
// (invalid indices of `PRIMITIVE` and `MATERIAL`, missing materials) are shown after the
// derivation, each text once; grammar, translator and list are scoped to the build, every way out
// frees them.
//
// A source read from a place (ancestors, imports) that is not where its name says is looked for
// through the file redirection; the first build adds an item for the template's ancestor
// `startup0.l` beside the module when the redirection finds none. Drawing a flip-board cell in
// software makes a board of its own for that drawing, so strips draw the same cell at once
// (`FlipBoardCellThreads` in the thread sanitizer's run). Pictures: `sproutgram-plant.png`,
// `sproutgram-boards.png`.
//
// A function plot is drawn by hand on its page: a click starts a stroke, every move sets the value
// under the pointer and fills the grid points a fast move skipped on the straight line, the next
// click (on the plot or beside it) ends it; the page's copy reaches the plot only when the page's
// data is taken, and a plot dropped on a plant source writes "PLOT name=" with its place (none for
// a place holding a double quote or a line break, which would end the quoted name).
#pragma once

#include "platform/windef.h"

extern HINSTANCE g_hSproutgramModule;
