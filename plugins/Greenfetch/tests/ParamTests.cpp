// Plant parameters: binding, re-runs, variation and records.
#include "plugins/Greenfetch/PlantEngine/PyPlantEngineCPP.h"
#include "plugins/Greenfetch/tests/PlantTestSupport.h"

#include "base/pstream.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace planttest;

namespace
{
std::string recordOf(const RCPtr<PlantParam>& param)
{
    ompstream out;
    writePlantParamRecord(out, param);
    return std::string(out.buffer(), size_t(out.length()));
}

RCPtr<PlantParam> readRecord(const std::string& bytes)
{
    impstream in(bytes.data(), long(bytes.size()));
    RCPtr<PlantParam> slot;
    readPlantParamRecord(in, slot, nullptr);
    return slot;
}

void appendInt(std::string& bytes, int32_t v)
{
    char b[4];
    std::memcpy(b, &v, 4); // little-endian machines only, as the records
    bytes.append(b, 4);
}

TEST(PlantParams, KindsOfPythonValues)
{
    ASSERT_TRUE(compileWithModel(
        "class Plain:\n"
        "    pass\n"
        "class Tupled:\n"
        "    UIparams = ('x',)\n"
        "    x = 1\n"
        "class Listed:\n"
        "    UIparams = ['x']\n"
        "    x = 1\n"
        "class Curve(PE.Spline):\n"
        "    UIparams = ['bIsPeriodic']\n"
        "model.num = 2.5\n"
        "model.count = 3\n"
        "model.text = 'bark'\n"
        "model.color = PE.Color3f(0.1, 0.2, 0.3)\n"
        "model.plain = Plain()\n"
        "model.tupled = Tupled()\n"
        "model.listed = Listed()\n"
        "model.curve = Curve()\n"
        "model.profile = PE.Spline2D([(0, 0), (1, 0), (1, 1)], True)\n"
        "model.path = PE.Spline3D([(0, 0, 0), (0, 1, 0)])\n"
        "model.material = PE.Material('bark')\n"
        "model.nothing = None\n"
        "model.UIparams = ['num', 'count', 'text', 'color', 'plain', 'tupled', 'listed',\n"
        "                  'curve', 'profile', 'path', 'material', 'nothing']\n"));
    struct Case
    {
        const char* name;
        int kind;
    };
    const Case cases[] = {
        {"num", PlantParamKind_Num},          {"count", PlantParamKind_Num},
        {"text", PlantParamKind_Str},         {"color", PlantParamKind_Color},
        {"plain", PlantParamKind_Non},        {"tupled", PlantParamKind_Non},
        {"listed", PlantParamKind_Dir},       {"curve", PlantParamKind_Spline},
        {"profile", PlantParamKind_Spline2D}, {"path", PlantParamKind_Spline3D},
        {"material", PlantParamKind_Dir},     {"nothing", PlantParamKind_Non},
    };
    auto* root = dynamic_cast<IPlantParamDir*>(engine().getParams());
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->count(), int(std::size(cases)));
    for (int i = 0; i < root->count(); ++i)
    {
        EXPECT_EQ(root->child(i)->getName(), cases[i].name);
        EXPECT_EQ(root->child(i)->getKind(), cases[i].kind) << cases[i].name;
    }
    EXPECT_FLOAT_EQ(dynamic_cast<IPlantParamNum*>(root->child(0))->getValue(), 2.5f);
    EXPECT_STREQ(dynamic_cast<IPlantParamStr*>(root->child(2))->getValue(), "bark");
    float r, g, b;
    dynamic_cast<IPlantParamColor*>(root->child(3))->getColor(r, g, b);
    EXPECT_FLOAT_EQ(g, 0.2f);
    EXPECT_EQ(root->child(2)->getClassName(), "str");
    EXPECT_EQ(root->child(6)->getText(), "Listed");
    EXPECT_TRUE(dynamic_cast<IPlantParamDir*>(root->child(10))->isMaterial());
    EXPECT_FALSE(dynamic_cast<IPlantParamDir*>(root->child(6))->isMaterial());
    auto* profile = dynamic_cast<IPlantParamSpline2D*>(root->child(8));
    EXPECT_TRUE(profile->isClosed());
    EXPECT_EQ(profile->numPoints(), 3);
    EXPECT_EQ(profile->numSegm(), 3);
    auto* path = dynamic_cast<IPlantParamSpline3D*>(root->child(9));
    PlantPoint3 end;
    path->evalR(1.0, end);
    EXPECT_FLOAT_EQ(end.y, 1.0f);
}

TEST(PlantParams, RerunKeepsParametersAndWritesThemIntoPython)
{
    const std::string first = std::string(kModelClass) +
                              "model.a = 1.0\nmodel.b = 2.0\nmodel.c = 'c'\nmodel.d = 4.0\n"
                              "model.UIparams = ['a', 'b', 'c', 'd']\n";
    ASSERT_TRUE(compileScript(first));
    PlantParam* a = childParam("a");
    PlantParam* c = childParam("c");
    ASSERT_TRUE(a && c);
    dynamic_cast<IPlantParamNum*>(a->asInterface())->setValue(7);

    // d is dropped, c becomes a number, the order is new.
    const std::string second = std::string(kModelClass) +
                               "model.a = 1.0\nmodel.b = 2.0\nmodel.c = 3.0\nmodel.d = 4.0\n"
                               "model.UIparams = ['c', 'b', 'a']\n";
    ASSERT_TRUE(rerun(second));
    EXPECT_EQ(childParam("a"), a);
    EXPECT_DOUBLE_EQ(modelFloat("a"), 7.0);
    PlantParam* newC = childParam("c");
    ASSERT_NE(newC, nullptr);
    EXPECT_EQ(newC->kind, PlantParamKind_Num);
    EXPECT_FLOAT_EQ(dynamic_cast<PlantParamNum*>(newC)->value, 3.0f);
    EXPECT_EQ(childParam("d"), nullptr);
    auto* root = dynamic_cast<IPlantParamDir*>(engine().getParams());
    ASSERT_EQ(root->count(), 3);
    EXPECT_EQ(root->child(0)->getName(), "c");
    EXPECT_EQ(root->child(1)->getName(), "b");
    EXPECT_EQ(root->child(2)->getName(), "a");
}

TEST(PlantParams, InfoEntries)
{
    ASSERT_TRUE(compileWithModel("model.one = 0.8\nmodel.yes = 0.5\nmodel.five = 5\n"
                                 "model.UIparams = ['one', 'yes', 'five']\n"
                                 "model.UIparamsInfo = {\n"
                                 "  'one': {'public': 1, 'variate': 1, 'name': 'One',\n"
                                 "          'strmap': {'low': 0.2, 'high': 0.8, 3: 1.0}},\n"
                                 "  'yes': {'public': True, 'variate': True, 'info': 'help',\n"
                                 "          'strmap': {'low': 0.2, 'high': 0.8}},\n"
                                 "  'five': {'range': (0, 1)}}\n"));
    auto* one = dynamic_cast<PlantParamNum*>(childParam("one"));
    auto* yes = dynamic_cast<PlantParamNum*>(childParam("yes"));
    auto* five = dynamic_cast<PlantParamNum*>(childParam("five"));
    ASSERT_TRUE(one && yes && five);
    EXPECT_FALSE(one->isPublic());
    EXPECT_FALSE(one->isVariate());
    EXPECT_TRUE(yes->isPublic());
    EXPECT_TRUE(yes->isVariate());
    EXPECT_EQ(one->getLabel(), "One");
    EXPECT_EQ(yes->getLabel(), "yes");
    EXPECT_EQ(yes->getInfo(), "help");
    EXPECT_EQ(one->getChoices().size(), 2u);
    EXPECT_EQ(one->getChoiceName(), "high");
    EXPECT_EQ(yes->getChoiceName(), "ERROR!");
    yes->selectChoice("low");
    EXPECT_FLOAT_EQ(yes->getValue(), 0.2f);
    EXPECT_FLOAT_EQ(five->getValue(), 5.0f);
    EXPECT_TRUE(five->hasRange());
    EXPECT_FLOAT_EQ(five->getMax(), 1.0f);

    // A re-run adds to the choices; none is cleared.
    ASSERT_TRUE(rerun(std::string(kModelClass) +
                      "model.one = 0.8\nmodel.UIparams = ['one']\n"
                      "model.UIparamsInfo = {'one': {'strmap': {'mid': 0.5}}}\n"));
    EXPECT_EQ(childParam("one"), one);
    EXPECT_EQ(one->getChoices().size(), 3u);
}

TEST(PlantParams, Variation)
{
    const std::string script = std::string(kModelClass) +
                               "model.plain = 0.5\nmodel.a = 0.5\nmodel.b = 0.5\nmodel.c = 0.5\n"
                               "model.UIparams = ['plain', 'a', 'b', 'c']\n"
                               "v = {'range': (0.0, 1.0), 'variate': True}\n"
                               "model.UIparamsInfo = {'plain': {'variate': True},\n"
                               "                      'a': v, 'b': v, 'c': v}\n";
    ASSERT_TRUE(compileScript(script));
    PlantParam* plain = childParam("plain");
    PlantParam* a = childParam("a");
    ASSERT_TRUE(plain && a);
    PlantEngine::Session session;

    // No range: nothing changes and the seed stays.
    EXPECT_EQ(plain->variate(11, 1.0f), 11);
    // Amount 0: the value stays and the seed moves on by two draws.
    PlantRandom twoDraws(11);
    twoDraws.next();
    twoDraws.next();
    EXPECT_EQ(a->variate(11, 0.0f), twoDraws.state());
    EXPECT_DOUBLE_EQ(modelFloat("a"), 0.5);

    auto varied = [&](int seed)
    {
        engine().params()->variate(seed, 1.0f);
        return std::vector<double>{modelFloat("a"), modelFloat("b"), modelFloat("c")};
    };
    const std::vector<double> first = varied(3);
    EXPECT_EQ(varied(3), first);
    EXPECT_NE(varied(4), first);
    EXPECT_NE(first[0], first[1]);
    for (double v : first)
        EXPECT_TRUE(v >= 0 && v <= 1) << v;
    // The stored value is the base of every variation.
    EXPECT_FLOAT_EQ(dynamic_cast<PlantParamNum*>(a)->value, 0.5f);
}

TEST(PlantParams, EditedValuesReachPython)
{
    ASSERT_TRUE(compileWithModel("model.s = 'x'\nmodel.col = PE.Color3f()\n"
                                 "model.f = PE.Spline(((0, 0), (1, 1)))\n"
                                 "model.m = PE.Material('bark')\n"
                                 "model.UIparams = ['s', 'col', 'f', 'm']\n"));
    ASSERT_TRUE(engine().build(nullptr, true));
    // A material's edit keeps the built plant.
    auto* transp = dynamic_cast<IPlantParamNum*>(childParam("transp")->asInterface());
    transp->setValue(0.5f);
    EXPECT_TRUE(engine().paramChanged(transp));
    EXPECT_TRUE(engine().isBuilt());
    {
        PlantEngine::Session session;
        PyObjectRef m = modelAttribute("m");
        EXPECT_DOUBLE_EQ(pyvalues::toDouble(pyvalues::attribute(m.get(), "transp", kTestSite).get(),
                                            "t", kTestSite),
                         0.5);
    }
    auto* s = dynamic_cast<IPlantParamStr*>(childParam("s")->asInterface());
    auto* col = dynamic_cast<IPlantParamColor*>(childParam("col")->asInterface());
    auto* f = dynamic_cast<IPlantParamSpline*>(childParam("f")->asInterface());
    s->setValue("edited");
    EXPECT_TRUE(engine().paramChanged(s));
    EXPECT_EQ(modelString("s"), "edited");
    EXPECT_FALSE(engine().isBuilt());
    col->setColor(0.25f, 0.5f, 0.75f);
    EXPECT_TRUE(engine().paramChanged(col));
    {
        PlantEngine::Session session;
        PyObjectRef c = modelAttribute("col");
        EXPECT_DOUBLE_EQ(
            pyvalues::toDouble(pyvalues::attribute(c.get(), "b", kTestSite).get(), "b", kTestSite),
            0.75);
    }
    f->setPoint(1, PlantPoint2{1, 3});
    f->rebuild();
    EXPECT_FLOAT_EQ(f->evaluate(1.0f), 3.0f);
    f->insertPoint(1, PlantPoint2{0.5f, 2});
    EXPECT_EQ(f->numPoints(), 3);
    EXPECT_FLOAT_EQ(f->evaluate(0.5f), 2.0f);
}

TEST(PlantParams, BytesRoundTripThroughPython)
{
    std::string high;
    for (int c = 0x80; c <= 0xFF; ++c)
        high += char(c);
    ASSERT_TRUE(compileWithModel("model.s = 'x'\nmodel.UIparams = ['s']\n"));
    auto* s = dynamic_cast<IPlantParamStr*>(childParam("s")->asInterface());
    s->setValue(high.c_str());
    ASSERT_TRUE(engine().paramChanged(s));
    EXPECT_EQ(modelString("s"), high);
    // A new parameter reads the same bytes back from Python.
    PlantEngine::Session session;
    RCPtr<PlantParam> fresh;
    bindPlantParam(fresh, "s", modelAttribute("s").get(), nullptr, nullptr);
    EXPECT_EQ(dynamic_cast<PlantParamStr*>(fresh.get())->value, high);
    fresh->detach(true);
}

TEST(PlantParams, RecordsRoundTripAndBindAgain)
{
    ASSERT_TRUE(compileWithModel("model.n = 1.5\nmodel.t = 'bark'\nmodel.c = PE.Color3f(1, 0, 0)\n"
                                 "model.p = PE.Spline2D([(0, 0), (1, 0), (0, 1)], True)\n"
                                 "model.q = PE.Spline3D([(0, 0, 0), (0, 1, 0), (1, 2, 0)])\n"
                                 "model.f = PE.Spline(((0, 0), (0.5, 1), (1, 0)))\n"
                                 "model.m = PE.Material('leaf')\n"
                                 "model.UIparams = ['n', 't', 'c', 'p', 'q', 'f', 'm']\n"));
    dynamic_cast<PlantParamNum*>(childParam("n"))->value = 9;
    const std::string bytes = recordOf(engine().params());
    RCPtr<PlantParam> read = readRecord(bytes);
    EXPECT_EQ(recordOf(read), bytes);

    // The read tree takes the place of the bound one and writes into Python.
    engine().invalidate();
    engine().setParams(read);
    ASSERT_TRUE(engine().compile("plant"));
    EXPECT_EQ(engine().params().get(), read.get());
    EXPECT_DOUBLE_EQ(modelFloat("n"), 9.0);
}

TEST(PlantParams, RecordLayout)
{
    // A group with a null child, a closed Spline2D and a text with a zero.
    RCPtr<PlantParam> group = createPlantParam(PlantParamKind_Dir, nullptr);
    group->name = "g";
    auto* dir = static_cast<PlantParamDir*>(group.get());
    dir->children.resize(3);
    dir->children[1] = createPlantParam(PlantParamKind_Spline2D, dir);
    dir->children[1]->name = "p";
    static_cast<PlantParamSpline2D*>(dir->children[1].get())->closed = true;
    static_cast<PlantParamSpline2D*>(dir->children[1].get())->points = {{1, 2}};
    dir->children[2] = createPlantParam(PlantParamKind_Str, dir);
    dir->children[2]->name = "s";
    static_cast<PlantParamStr*>(dir->children[2].get())->value = std::string("ab\0cd", 5);

    std::string expected;
    appendInt(expected, PlantParamKind_Dir);
    appendInt(expected, 1);
    expected += "g";
    appendInt(expected, 3);
    appendInt(expected, -1); // the null child
    appendInt(expected, PlantParamKind_Spline2D);
    appendInt(expected, 1);
    expected += "p";
    expected += '\1'; // closed comes first
    appendInt(expected, 1);
    const float point[] = {1, 2};
    expected.append(reinterpret_cast<const char*>(point), 8);
    appendInt(expected, PlantParamKind_Str);
    appendInt(expected, 1);
    expected += "s";
    appendInt(expected, 5);
    expected.append("ab\0cd", 5);
    EXPECT_EQ(recordOf(group), expected);

    RCPtr<PlantParam> read = readRecord(expected);
    auto* readDir = dynamic_cast<PlantParamDir*>(read.get());
    ASSERT_NE(readDir, nullptr);
    ASSERT_EQ(readDir->children.size(), 3u);
    EXPECT_FALSE(readDir->children[0]);
    EXPECT_TRUE(static_cast<PlantParamSpline2D*>(readDir->children[1].get())->closed);
    EXPECT_EQ(readDir->children[1]->parent, readDir);
    EXPECT_EQ(static_cast<PlantParamStr*>(readDir->children[2].get())->value, "ab");
}

TEST(PlantParams, DamagedRecordsAreRefused)
{
    std::string deep;
    for (int i = 0; i < 70; ++i)
    {
        appendInt(deep, PlantParamKind_Dir);
        appendInt(deep, 0);
        appendInt(deep, 1);
    }
    std::string badKind;
    appendInt(badKind, 8);
    std::string shortText;
    appendInt(shortText, PlantParamKind_Str);
    appendInt(shortText, 0);
    appendInt(shortText, 1 << 30); // far more bytes than follow
    shortText += "abc";
    std::string negativeCount;
    appendInt(negativeCount, PlantParamKind_Spline);
    appendInt(negativeCount, 0);
    appendInt(negativeCount, -5);
    for (const std::string& bytes : {deep, badKind, shortText, negativeCount, std::string("\4")})
        EXPECT_THROW(readRecord(bytes), VerifyException);
}

TEST(PlantParams, SelfReferringGroupsFailCleanly)
{
    EXPECT_FALSE(compileWithModel("model.me = model\nmodel.UIparams = ['me']\n"));
    EXPECT_EQ(engine().getError()->engineFile, "PlantEngine/PlantParamImpl");
    EXPECT_FALSE(compileWithModel("model.UIparams = ['missing']\n"));
    EXPECT_EQ(engine().getError()->type, "AttributeError");
    EXPECT_FALSE(compileWithModel("model.UIparams = [3]\n"));
    EXPECT_FALSE(compileWithModel("model.x = 1\nmodel.UIparams = ['x']\n"
                                  "model.UIparamsInfo = {'x': 5}\n"));
}

TEST(PlantParams, GroupCopies)
{
    ASSERT_TRUE(compileWithModel("class G:\n"
                                 "    def __init__(self):\n"
                                 "        self.x = 1.0\n"
                                 "        self.UIparams = ['x']\n"
                                 "model.g = G()\nmodel.UIparams = ['g']\n"));
    RCPtr<PlantParam> root = engine().params();
    RCPtr<PlantParam> copy = root->clone();
    auto* copyDir = static_cast<PlantParamDir*>(copy.get());
    ASSERT_EQ(copyDir->children.size(), 1u);
    auto* copyG = static_cast<PlantParamDir*>(copyDir->children[0].get());
    EXPECT_EQ(copyG->parent, copyDir);
    static_cast<PlantParamNum*>(copyG->children[0].get())->value = 4;
    root->assign(*copy);
    EXPECT_FLOAT_EQ(static_cast<PlantParamNum*>(childParam("x"))->value, 4.0f);
    root->rename("x", "y");
    EXPECT_NE(childParam("y"), nullptr);
    PlantEngine::Session session;
    copy->detach(true);
}
} // namespace
