// Plant builds in the tests: a source of a constructor body built through
// "PLANT::Builder" on the command tests' scene, its message boxes, the
// cells it grew in walking order, and a resource file of materials.
#pragma once

#include "app/commands/tests/CommandTestScene.h"
#include "base/GObject.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "scene3d/vegetation/Plant.h"

#include <string>
#include <vector>

class Cell;

namespace planttest
{
/// A plant source of that constructor body.
std::string Source(const std::string& body);

/// A cell with the depth of its branch.
struct WalkedCell
{
    Cell* cell;
    int depth;
};

/// Every cell depth first, a joint before its branch.
std::vector<WalkedCell> Cells(Plant& plant);

/// A plant the source's derivation grew, before any box or material:
/// the turtle as the commands left it, and the messages they kept.
struct Translation
{
    GOwned<Plant> plant;
    std::vector<std::string> messages;
};
Translation Translate(const std::string& body);

struct PlantBuild
{
    bool built = false;
    std::string error_message;
    GOwned<Plant> plant;
    std::vector<std::string> boxes;
};

class PlantScene : public commandtest::SceneFixture
{
protected:
    PlantScene();
    ~PlantScene() override;
    /// Builds the whole source text.
    PlantBuild BuildText(const std::string& text);
    PlantBuild Build(const std::string& body) { return BuildText(Source(body)); }
    /// A resource file of materials with these labels (one Phong term
    /// each); its path.
    std::string Materials(const std::string& name, const std::vector<std::string>& labels);

    mrvtest::ScratchFolder folder{"mrv-plant-"};
    mrvtest::MessageBoxAnswer boxes;
};
} // namespace planttest
