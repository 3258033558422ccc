// The commands that read the build and the scene: POS, LIGHT and PLOT;
// and the function plots that PLOT reads.
#include "plugins/Sproutgram/tests/PlantTestSupport.h"

#include "plugins/Grammarcore/Scanning.h"
#include "plugins/Sproutgram/FunctionOnGrid.h"
#include "plugins/Sproutgram/PlantTarget.h"

#include "base/GObjectPlace.h"
#include "base/ResourceFile.h"
#include "base/pstream.h"
#include "gui/objectdb/ODBPlacement.h"
#include "image/GTools.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/vegetation/JumpCell.h"
#include "scene3d/vegetation/StumpCell.h"

#include <cmath>
#include <limits>

namespace
{
using planttest::Cells;
using planttest::Translate;

// Compares coordinate by coordinate within 1e-6, because a turn such as rotZ=PI/2 leaves a
// rounding remainder where a whole number is expected.
void ExpectNearPoint(const Vector3D& got, const Vector3D& want, const std::string& what)
{
    EXPECT_NEAR(got.x, want.x, 1e-6) << what;
    EXPECT_NEAR(got.y, want.y, 1e-6) << what;
    EXPECT_NEAR(got.z, want.z, 1e-6) << what;
}

// Calls write on the plot itself, so that the bytes can be compared one to one with a record that
// RecordOf lays out by hand.
std::vector<char> Record(FunctionOnGrid& plot)
{
    ompstream os;
    plot.write(os);
    return std::vector<char>(os.buffer(), os.buffer() + os.length());
}

// Lays out a record by hand: one zero byte, the count, then the floats. The count is passed apart
// from the values so that the two can disagree, as in RecordOf(1000000, {1, 2, 3}).
std::vector<char> RecordOf(uint32_t count, const std::vector<float>& values)
{
    ompstream os;
    os.writeByte(0);
    os.writeDWord(count);
    for (float v : values)
        os << v;
    return std::vector<char>(os.buffer(), os.buffer() + os.length());
}

std::vector<float> ReadValues(const std::vector<char>& record)
{
    FunctionOnGrid plot;
    impstream is(record.data(), long(record.size()));
    plot.read(is);
    return plot.values;
}

TEST(PlantQueries, PosJumpsToAbsolutePointsAndReadsTheApex)
{
    struct Row
    {
        const char* body;
        // Its size is also the number of cells expected, so an empty list means that the source
        // grows none.
        std::vector<bool> jumps; // per cell: a jump (true) or a stump
        Vector3D origin, apex;   // of the last cell
        Vector3D turtle;         // the apex after the source
    };
    // In the second POS of the third row only x is given, so y and z stay at 2 and 3. In the last
    // row the first stump ends at x=2, which makes the second length 2 + 10*0 + 100*0 = 2 and the
    // end 4; the weights 10 and 100 would show a coordinate read in another's place.
    const Row rows[] = {
        {"POS;", {}, {}, {}, {0, 0, 0}},
        {"STUMP; POS x=1;", {false}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}},
        {"POS x=1, y=2, z=3; POS x=5;", {true, true}, {1, 2, 3}, {5, 2, 3}, {5, 2, 3}},
        // The frame before the jump grows the next cell.
        {"POS z=5; STUMP;", {true, false}, {0, 0, 5}, {1, 0, 5}, {1, 0, 5}},
        {"STUMP length=2; STUMP length=POS.x + 10*POS.y + 100*POS.z;",
         {false, false},
         {2, 0, 0},
         {4, 0, 0},
         {4, 0, 0}},
    };
    for (const Row& row : rows)
    {
        const planttest::Translation run = Translate(row.body);
        const auto cells = Cells(*run.plant);
        // Must stop the test on a mismatch, because the loop below indexes row.jumps by cell.
        ASSERT_EQ(cells.size(), row.jumps.size()) << row.body;
        for (size_t i = 0; i < cells.size(); ++i)
            EXPECT_EQ(g_cast<JumpCell>(cells[i].cell) != nullptr, row.jumps[i]) << row.body;
        // "POS;" alone grows no cell, and back() needs one. The turtle is still checked for that
        // row.
        if (!cells.empty())
        {
            ExpectNearPoint(cells.back().cell->data.origin, row.origin, row.body);
            ExpectNearPoint(cells.back().cell->data.apex, row.apex, row.body);
        }
        ExpectNearPoint(run.plant->state.apex, row.turtle, row.body);
        // A jump to an absolute point moves the turtle without turning it.
        ExpectNearPoint(run.plant->state.axes.x, {1, 0, 0}, row.body);
        EXPECT_TRUE(run.messages.empty()) << row.body;
    }
}

class PlantLightQueries : public ::testing::Test
{
protected:
    // The lights are destroyed here because the tests only borrow them. The interrupt flag is
    // global and a failing LIGHT raises it, so it is lowered before another test derives a plant.
    ~PlantLightQueries() override
    {
        for (UniformLightSource3D* light : lights)
            GStreamable::Destroy(static_cast<Projector_Manager*>(light));
        GTools::ResetInterrupt();
    }
    // Nothing hands the light to the plant: once it is made, labelled and switched on, LIGHT finds
    // it by its label.
    void Light(const char* label, const Vector3D& place, const RGB_Color& colour)
    {
        auto* light = new UniformLightSource3D(UniformLightSource3D::Point, place,
                                               Vector3D(0, 0, 0), colour, 1.0);
        light->set_label(label);
        light->powerOn(true);
        lights.push_back(light);
    }
    /// The apex after the source.
    static Vector3D Apex(const planttest::Translation& run) { return run.plant->state.apex; }

    std::vector<UniformLightSource3D*> lights;
};

TEST_F(PlantLightQueries, LightReadsTheNamedLightsDirectionAndColour)
{
    // The Moon is made first, so a LIGHT that ignored the name and took the first light would fail
    // below.
    Light("Moon", {0, 10, 0}, RGB_Color(0, 0, 255));
    Light("Sun", {0, 0, 10}, RGB_Color(255, 0, 0));
    // With the turtle at the origin the Sun gives dirX=0, dirY=0 and dirZ=10, a full distance and
    // not a unit vector, so the first jump ends at (10, 0, 0). After the quarter turn the second
    // jump has length 0 + 0 + 1 and goes along y, to (10, 1, 0).
    const planttest::Translation run = Translate(
        "LIGHT name=\"Sun\"; JUMP length=LIGHT.dirZ + 100*LIGHT.dirX + 100*LIGHT.dirY;"
        "AXIS rotZ=PI/2; IF (LIGHT.red > 0) THEN JUMP length=100*LIGHT.green + 100*LIGHT.blue + 1;"
        "ENDIF");
    EXPECT_TRUE(run.messages.empty());
    ExpectNearPoint(Apex(run), {10, 1, 0}, "Sun");
    EXPECT_FALSE(GTools::GetFlag());

    // A name given inside a branch still holds after it.
    const planttest::Translation branch =
        Translate("LIGHT name=\"Moon\"; [ LIGHT name=\"Sun\"; ] JUMP length=LIGHT.dirZ;");
    // Had the bracket put the Moon back, dirZ would be 0 and the apex would stay at the origin.
    ExpectNearPoint(Apex(branch), {10, 0, 0}, "branch");
}

TEST_F(PlantLightQueries, ALightNamingNoLightStopsTheBuildWithItsMessage)
{
    Light("Sun", {0, 0, 10}, RGB_Color(255, 0, 0));
    const planttest::Translation run =
        Translate("STUMP; LIGHT name=\"Mars\"; FOR i = 1, 3 DO STUMP; END");
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_EQ(run.messages[0], "No light with name: Mars");
    EXPECT_TRUE(GTools::GetFlag());
    // The cell is the stump before LIGHT; the three of the loop are not grown once the flag is up.
    EXPECT_EQ(Cells(*run.plant).size(), 1u);

    // Without this the flag raised by the first source would still be up for the next one.
    GTools::ResetInterrupt();
    // A number is taken as an index. It gives a message too, but the jump after it is still made,
    // with dirZ as 0 and so a length of 1.
    const planttest::Translation index = Translate("LIGHT name=7; JUMP length=LIGHT.dirZ + 1;");
    ASSERT_EQ(index.messages.size(), 1u);
    EXPECT_EQ(index.messages[0], "Invalid light source index: 7");
    ExpectNearPoint(Apex(index), {1, 0, 0}, "index");
}

// With no light in existence the name is not reported as missing. LIGHT.name and LIGHT.dirZ both
// add nothing, which leaves the length at 1.
TEST_F(PlantLightQueries, WithoutLightsLightAnswersZeroSilently)
{
    const planttest::Translation run =
        Translate("LIGHT name=\"Sun\"; JUMP length=LIGHT.name + LIGHT.dirZ + 1;");
    EXPECT_TRUE(run.messages.empty());
    ExpectNearPoint(Apex(run), {1, 0, 0}, "no lights");
}

TEST(PlantQueries, PlotReadsAPlotOfTheLibraryAndRestoresItsArgumentAfterBranches)
{
    mrvtest::ScratchFolder folder("mrv-plot-");
    const std::string path = folder.file("ramp.plot");
    {
        // Two values, 0 and 1, make a plot whose y equals its x between 0 and 1.
        FunctionOnGrid plot(2, 0.0f);
        plot.values[1] = 1.0f;
        GObjectPlace place(Scaner::makeFromString(GString(path.c_str())));
        ASSERT_TRUE(place.put(&plot));
    }
    const std::string library = folder.file("plots.odb");
    {
        // The inner scope ends the database before a row reads the file. Its plot falls from 1 to
        // 0, so x=0.25 gives 0.75 and can't be mistaken for the ramp's 0.25.
        ObjectDatabase make(library.c_str(), IO_ReadWrite);
        FunctionOnGrid falling(2, 1.0f);
        falling.values[1] = 0.0f;
        make.append_object(&falling, GResourcePath(), "Falling", nullptr);
    }
    const std::string name = "PLOT name=\"" + path + "\"";
    struct Row
    {
        std::string body;
        double length;
    };
    // In the first row no plot is named, and PLOT.name and PLOT.y together come to -1, which
    // brings the jumps to 2. In the third row the 0.75 set inside the bracket is dropped at its
    // end and 0.25 holds again. An x of 2 reads the last value, 1.
    const Row rows[] = {
        {"JUMP length=PLOT.name; JUMP length=PLOT.y + 3;", 2},
        {name + ", x=0.5; JUMP length=PLOT.y;", 0.5},
        {name + ", x=0.25; [ PLOT x=0.75; ] JUMP length=PLOT.y;", 0.25},
        {name + ", x=2; JUMP length=PLOT.y;", 1},
        {"PLOT name=\"" + library + "<Falling>\", x=0.25; JUMP length=PLOT.y;", 0.75},
        // The statement a dropped plot writes names it.
        {PlantLSysManager::PlotStatement(GString((library + "<Falling>").c_str())).str() +
             " PLOT x=0.25; JUMP length=PLOT.y;",
         0.75},
        // A place that does not exist says so on the information line only.
        {"PLOT name=\"" + folder.file("none.plot") + "\", x=0.5; JUMP length=PLOT.y + 1;", 1},
    };
    for (const Row& row : rows)
    {
        const planttest::Translation run = Translate(row.body);
        EXPECT_TRUE(run.messages.empty()) << row.body;
        ExpectNearPoint(run.plant->state.apex, {row.length, 0, 0}, row.body);
    }
    const planttest::Translation index = Translate("PLOT name=4; JUMP length=PLOT.y + 1;");
    ASSERT_EQ(index.messages.size(), 1u);
    EXPECT_EQ(index.messages[0], "Invalid function plot index: 4");
}

TEST(FunctionPlots, ANewPlotIsTheRampOf128Values)
{
    FunctionOnGridODBCreator creator;
    GResourceFullName entry;
    GObject* made = nullptr;
    GString proposed;
    creator.create_object(nullptr, entry, made, proposed);
    // Takes ownership of the new object; an object of another class would leave it null and stop
    // the test at the next line.
    GOwned<FunctionOnGrid> ramp(g_cast<FunctionOnGrid>(made));
    ASSERT_NE(ramp, nullptr);
    ASSERT_EQ(ramp->values.size(), 128u);
    // Value i of the ramp is i/128, so the last is 127/128 and not 1. An x of 0.5 falls at 63.5,
    // halfway between two values, and gives 63.5/128 = 127/256. An x outside 0 to 1 takes the
    // nearer end, and a NaN gives 0.
    const struct
    {
        float x, value;
    } rows[] = {{-0.5f, 0.0f},        {0.0f, 0.0f},
                {0.5f, 127.0f / 256}, {1.0f, 127.0f / 128},
                {2.0f, 127.0f / 128}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& row : rows)
        EXPECT_FLOAT_EQ(ramp->value_at(row.x), row.value) << row.x;
    GString text;
    EXPECT_TRUE(creator.get_menu_text(text));
    EXPECT_STREQ(text.c_str(), "Function");
    EXPECT_STREQ(ramp->getMetaClass()->getName(), "ExternalPlantTerminal::FunctionOnGrid");
}

TEST(FunctionPlots, RecordsWriteBackByteForByteAndShortOnesReadAsTwoValues)
{
    const std::vector<char> three = RecordOf(3, {0.25f, -1.5f, 7.0f});
    FunctionOnGrid plot;
    impstream is(three.data(), long(three.size()));
    plot.read(is);
    EXPECT_EQ(Record(plot), three);

    // A record of fewer than two values is filled up to two: zeros for an empty one, the single
    // value repeated for a record of one.
    EXPECT_EQ(ReadValues(RecordOf(0, {})), (std::vector<float>{0, 0}));
    EXPECT_EQ(ReadValues(RecordOf(1, {0.75f})), (std::vector<float>{0.75f, 0.75f}));
    // A count past the record's end keeps what the record holds.
    EXPECT_EQ(ReadValues(RecordOf(1000000, {1, 2, 3})), (std::vector<float>{1, 2, 3}));

    // A plot made with a single value has no second one to interpolate towards and answers with
    // that value.
    FunctionOnGrid one(1, 0.5f);
    EXPECT_FLOAT_EQ(one.value_at(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(FunctionOnGrid().value_at(0.5f), 0.0f);
    // A new plot holds both ends already: its record reads back as it is.
    FunctionOnGrid fresh;
    EXPECT_EQ(ReadValues(Record(fresh)), fresh.values);
}
} // namespace
