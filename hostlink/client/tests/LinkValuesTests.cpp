// The reading helpers of link descriptions and the key rule, as the host
// links read render requests and store keys with them.
#include "hostlink/client/LinkValues.h"
#include "hostlink/comm/SceneException.h"

#include <gtest/gtest.h>

namespace
{
using comm::MultiValue;

/// The message of what `read` throws; empty when it throws nothing.
template <class Read> std::string Thrown(Read read)
{
    try
    {
        read();
    }
    catch (const comm::ESceneException& e)
    {
        return e.what();
    }
    return std::string();
}

comm::SceneObjectParam Keys(std::initializer_list<std::pair<std::int32_t, double>> keys)
{
    comm::SceneObjectParam param(true);
    for (const auto& [frame, value] : keys)
        param.ValueAt(frame) = MultiValue::OfNumber(MultiValue::Double, value);
    return param;
}

TEST(LinkValues, AValueHoldsFromItsKeyUntilTheNextAndFramesBeforeTheFirstTakeTheFirst)
{
    const comm::SceneObjectParam two = Keys({{10, 1.0}, {20, 2.0}});
    const struct
    {
        std::int32_t frame;
        double value;
    } cases[] = {{10, 1.0}, {15, 1.0}, {25, 2.0}, {5, 1.0}, {0, 1.0}, {-3, 1.0}, {20, 2.0}};
    for (const auto& c : cases)
        EXPECT_EQ(hostlink::ValueAtFrame(two, c.frame).AsDouble(), c.value) << c.frame;

    const comm::SceneObjectParam one = Keys({{0, 7.0}});
    for (std::int32_t frame : {-5, 0, 1, 1000})
        EXPECT_EQ(hostlink::ValueAtFrame(one, frame).AsDouble(), 7.0) << frame;
    EXPECT_EQ(Thrown([] { hostlink::ValueAtFrame(comm::SceneObjectParam(), 0); }),
              "Invalid frame index");
}

TEST(LinkValues, MissingParametersAndWrongTypesGiveTheirExactTexts)
{
    comm::SceneObjectDesc viewport(comm::kViewport, "View");
    viewport.SetParam("YRes", MultiValue::OfInt(240));
    EXPECT_EQ(hostlink::ParameterByName(viewport.Block(), "YRes").Values().at(0).AsInt(), 240);
    const struct
    {
        std::function<void()> read;
        const char* text;
    } cases[] = {
        {[&] { hostlink::ParameterByName(viewport.Block(), "XRes"); },
         "XRes :: Parameter not found"},
        {[&] { hostlink::ParameterByName(viewport.Block(), "yres"); },
         "yres :: Parameter not found"},
        {[] { MultiValue::OfNumber(MultiValue::Double, 1.0).AsInt(); }, "AsInt: Invalid type"},
        {[] { MultiValue::OfNumber(MultiValue::Dimension, 1.0).AsDouble(); },
         "AsDouble: Invalid type"},
        {[] { MultiValue::OfInt(1).AsVector3DPtr(); }, "AsVector3DPtr: Invalid type"},
        {[] { MultiValue::OfInt(1).AsMatrix3DPtr(); }, "AsMatrix3DPtr: Invalid type"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Thrown(c.read), c.text);
}

template <class T> comm::uniPoint<T, 3> Triple(T x, T y, T z)
{
    comm::uniPoint<T, 3> p;
    p[0] = x;
    p[1] = y;
    p[2] = z;
    return p;
}

TEST(LinkValues, ValuesAreEqualOnlyInTypeAndEveryElement)
{
    comm::uniMatrix3D m;
    comm::uniMatrix3D n = m;
    n[2][3] = 1e-300;
    const std::vector<comm::uniPoint3D> points{Triple(1.0, 2.0, 3.0), Triple(4.0, 5.0, 6.0)};
    std::vector<comm::uniPoint3D> more = points;
    more.push_back(Triple(7.0, 8.0, 9.0));
    const struct
    {
        MultiValue a, b;
        bool equal;
    } cases[] = {
        {MultiValue::OfMatrix(m), MultiValue::OfMatrix(m), true},
        {MultiValue::OfMatrix(m), MultiValue::OfMatrix(n), false},
        {MultiValue::OfNumber(MultiValue::Double, 1.0), MultiValue::OfInt(1), false},
        {MultiValue::OfNumber(MultiValue::Double, 1.0),
         MultiValue::OfNumber(MultiValue::Scalar, 1.0), false},
        {MultiValue::OfPoints(points), MultiValue::OfPoints(points), true},
        {MultiValue::OfPoints(points), MultiValue::OfPoints(more), false},
        {MultiValue::OfTriangles({Triple(1, 2, 3)}), MultiValue::OfTriangles({Triple(1, 2, 4)}),
         false},
        {MultiValue::OfBool(true), MultiValue::OfBool(true), true},
        {MultiValue(12), MultiValue(12), false}, // no type of the link
    };
    for (const auto& c : cases)
        EXPECT_EQ(hostlink::ValuesEqual(c.a, c.b), c.equal) << c.a.Type() << " " << c.b.Type();
}

TEST(LinkValues, AnItemNameIsTheRestAfterItsOwnTagOnly)
{
    const std::string longName(300, 'x');
    const struct
    {
        std::string name, item;
    } cases[] = {
        {"[lw] Light", "Light"},      {"[lw]Light", "[lw]Light"},
        {"Light", "Light"},           {"[lw] ", ""},
        {"[xs] Light", "[xs] Light"}, {"[lw] " + longName, std::string(255, 'x')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hostlink::LinkItemName(c.name, "lw"), c.item) << c.name;
}

TEST(LinkValues, AKeyIsSetOnlyWhereTheValueChanges)
{
    const auto d = [](double v) { return MultiValue::OfNumber(MultiValue::Double, v); };
    // A template's default at 0, then a run of frames 0 to 4.
    comm::SceneObjectParam param = Keys({{0, 5.0}});
    const double run[] = {1.0, 1.0, 2.0, 2.0, 1.0};
    for (std::int32_t f = 0; f < 5; ++f)
        hostlink::SetKeyIfChanged(param, f, d(run[f]));
    std::map<std::int32_t, double> keys;
    for (const auto& [frame, value] : param.Values())
        keys[frame] = value.AsDouble();
    EXPECT_EQ(keys, (std::map<std::int32_t, double>{{0, 1.0}, {2, 2.0}, {4, 1.0}}));

    // An existing later key keeps its value when the one before it equals
    // the new one; a key before every other is set.
    comm::SceneObjectParam later = Keys({{10, 1.0}, {20, 3.0}});
    hostlink::SetKeyIfChanged(later, 20, d(1.0));
    EXPECT_EQ(later.Values().at(20).AsDouble(), 3.0);
    hostlink::SetKeyIfChanged(later, 20, d(4.0));
    EXPECT_EQ(later.Values().at(20).AsDouble(), 4.0);
    hostlink::SetKeyIfChanged(later, 5, d(1.0));
    EXPECT_EQ(later.Values().at(5).AsDouble(), 1.0);
    comm::SceneObjectParam none;
    hostlink::SetKeyIfChanged(none, 3, MultiValue::OfInt(1));
    EXPECT_EQ(none.Values().at(3).AsInt(), 1);
}
} // namespace
