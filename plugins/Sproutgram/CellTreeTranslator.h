// The translator of plant builds: the plant's walking state is the turtle
// that the plant commands read and move, saved per branch with a joint
// cell whose branch receives the branch's cells; the materials the
// commands name are collected as pairs of file and resource, and the
// messages of a build wait until the derivation is over.
#pragma once

#include "plugins/Growscript/ScriptTranslator.h"

#include "base/GString.h"
#include "scene3d/vegetation/CellData.h"

#include <memory>
#include <vector>

class Cell;
class CellSuite;
class Plant;
class ResCollection;

/// One saved turtle: the walking state and the suite cells went into.
class CellTreeStackData : public TranslatorStackData
{
public:
    CellData data;
    CellSuite* suite = nullptr;
};

class CellTreeTranslator : public ScriptTranslator
{
public:
    /// No plant: the plant commands do nothing.
    CellTreeTranslator();
    /// No plant, an empty material list of its own.
    explicit CellTreeTranslator(Grammar* grammar);
    /// The translator of a build of the plant.
    CellTreeTranslator(Grammar* grammar, Plant* plant);
    /// Frees the list it made itself, never one handed to it.
    ~CellTreeTranslator() override;

    void start_branch() override;
    void end_branch() override;

    /// The cell step: origin := apex, apex := origin + length X, no link
    /// to a previous cell.
    void step(float length);
    /// Appends the cell to the current suite.
    void append(Cell* cell);
    /// The index of the pair in the material list, appended when new.
    long register_material(const GString& file, const GString& resource);
    /// Keeps a message for the end of the derivation; each text once.
    void report(const GString& text);
    /// Shows the kept messages in error boxes and forgets them.
    void show_messages();
    /// A build inside a drawing asks nothing and waits for no other thread.
    bool rendering_running() const override;
    /// Ends this build's derivation at its next step, leaving every other
    /// run alone.
    void stop_build();
    const std::vector<GString>& messages() const { return m_messages; }

    /// The translator of a plant command, when it builds a plant.
    static CellTreeTranslator* Building(LSystemTranslator* translator);

    Plant* tree = nullptr;
    ResCollection* materialNames = nullptr;
    /// The build runs inside a drawing, perhaps on a rendering thread.
    bool drawing = false;

    G_DECLARE_META()

private:
    std::unique_ptr<ResCollection> m_ownNames;
    std::vector<GString> m_messages;
};
