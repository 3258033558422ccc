/*
 * Builds the concrete VRML node classes: each constructor enters its fields in the class table,
 * gives them their defaults and ties enumeration fields to their named values. Constructors that
 * take a QvNodeClass serve several classes and fill the table of the class they are given. A few
 * classes narrow which children a search visits or the writers write. QvUnknownNode stands apart,
 * with a field table of its own for each node. makeBuiltInNode turns a node name into a new node
 * through one table of names and maker functions.
 */
#include "plugins/Vrmlwriter/vrml/QvNodes.h"

#include "plugins/Vrmlwriter/vrml/QvLists.h"

#include <cstring>
#include <initializer_list>
#include <numbers>

namespace
{
// One named value of an enumeration, as the class table takes it.
struct EnumName
{
    const char* name;
    int32_t value;
};

/// Enters the names of an enumeration type into the class table, when the
/// node being made is its class's first.
void DeclareEnum(const QvNodeClass& nodeClass, const char* typeName,
                 std::initializer_list<EnumName> names)
{
    // Reads the flag that beginClass sets, so it must run after beginClass in the same
    // constructor. Later nodes find the names already in the table and skip the work.
    if (!nodeClass.firstInstance)
        return;
    for (const EnumName& n : names)
        nodeClass.table->addEnumValue(typeName, n.name, n.value);
}

// Shared by the binding classes through QvBindingNode. The array behind the list lives as long as
// the list itself, so constructors may walk it at any time.
const std::initializer_list<EnumName> kBindings = {
    {"DEFAULT", int32_t(QvBinding::DEFAULT)},
    {"OVERALL", int32_t(QvBinding::OVERALL)},
    {"PER_PART", int32_t(QvBinding::PER_PART)},
    {"PER_PART_INDEXED", int32_t(QvBinding::PER_PART_INDEXED)},
    {"PER_FACE", int32_t(QvBinding::PER_FACE)},
    {"PER_FACE_INDEXED", int32_t(QvBinding::PER_FACE_INDEXED)},
    {"PER_VERTEX", int32_t(QvBinding::PER_VERTEX)},
    {"PER_VERTEX_INDEXED", int32_t(QvBinding::PER_VERTEX_INDEXED)},
};

/// The float nearest to π / 4.
const float kQuarterPi = float(std::numbers::pi / 4);
} // namespace

// Constructing each record also enters it in the list freeClassTables walks. A new node class
// needs its record here and, to be made by name, a line in kBuiltInClasses with the same node
// name.
QvNodeClass QvAsciiText::s_class("QvAsciiText", "AsciiText");
QvNodeClass QvCone::s_class("QvCone", "Cone");
QvNodeClass QvCoordinate3::s_class("QvCoordinate3", "Coordinate3");
QvNodeClass QvCube::s_class("QvCube", "Cube");
QvNodeClass QvCylinder::s_class("QvCylinder", "Cylinder");
QvNodeClass QvDecal::s_class("QvDecal", "Decal");
QvNodeClass QvDirectionalLight::s_class("QvDirectionalLight", "DirectionalLight");
QvNodeClass QvFontStyle::s_class("QvFontStyle", "FontStyle");
QvNodeClass QvIndexedFaceSet::s_class("QvIndexedFaceSet", "IndexedFaceSet");
QvNodeClass QvIndexedLineSet::s_class("QvIndexedLineSet", "IndexedLineSet");
QvNodeClass QvInfo::s_class("QvInfo", "Info");
QvNodeClass QvLOD::s_class("QvLOD", "LOD");
QvNodeClass QvMaterial::s_class("QvMaterial", "Material");
QvNodeClass QvMaterialBinding::s_class("QvMaterialBinding", "MaterialBinding");
QvNodeClass QvMatrixTransform::s_class("QvMatrixTransform", "MatrixTransform");
QvNodeClass QvNormal::s_class("QvNormal", "Normal");
QvNodeClass QvNormalBinding::s_class("QvNormalBinding", "NormalBinding");
QvNodeClass QvOrthographicCamera::s_class("QvOrthographicCamera", "OrthographicCamera");
QvNodeClass QvPerspectiveCamera::s_class("QvPerspectiveCamera", "PerspectiveCamera");
QvNodeClass QvPointLight::s_class("QvPointLight", "PointLight");
QvNodeClass QvPointSet::s_class("QvPointSet", "PointSet");
QvNodeClass QvRotation::s_class("QvRotation", "Rotation");
QvNodeClass QvScale::s_class("QvScale", "Scale");
QvNodeClass QvSeparator::s_class("QvSeparator", "Separator");
QvNodeClass QvShapeHints::s_class("QvShapeHints", "ShapeHints");
QvNodeClass QvSphere::s_class("QvSphere", "Sphere");
QvNodeClass QvSpotLight::s_class("QvSpotLight", "SpotLight");
QvNodeClass QvSwitch::s_class("QvSwitch", "Switch");
QvNodeClass QvTexture2::s_class("QvTexture2", "Texture2");
QvNodeClass QvTexture2Transform::s_class("QvTexture2Transform", "Texture2Transform");
QvNodeClass QvTextureCoordinate2::s_class("QvTextureCoordinate2", "TextureCoordinate2");
QvNodeClass QvTransform::s_class("QvTransform", "Transform");
QvNodeClass QvTransformSeparator::s_class("QvTransformSeparator", "TransformSeparator");
QvNodeClass QvTranslation::s_class("QvTranslation", "Translation");
QvNodeClass QvWWWAnchor::s_class("QvWWWAnchor", "WWWAnchor");
QvNodeClass QvWWWInline::s_class("QvWWWInline", "WWWInline");
// Its table pointer stays null, because the constructor of QvUnknownNode never calls beginClass;
// the fields are kept in m_fields instead.
QvNodeClass QvUnknownNode::s_class("QvUnknownNode", "");

QvAsciiText::QvAsciiText()
{
    // The table is kept in a local because the enumeration field has to be looked up in it below,
    // for later nodes as well as the first.
    QvFieldTable& table = beginClass(s_class);
    declareField(s_class, "string", string);
    declareField(s_class, "spacing", spacing);
    declareField(s_class, "justification", justification);
    declareField(s_class, "width", width);
    // For a field of many values the default is stored at index 0; a field of one value is set
    // through its value member.
    string[0] = "";
    spacing.value = 1;
    justification.value = LEFT;
    width[0] = 0;
    DeclareEnum(s_class, "Justification", {{"LEFT", LEFT}, {"CENTER", CENTER}, {"RIGHT", RIGHT}});
    // Runs for every node, not just the first: the names are shared by the class, but each node
    // has its own justification field to connect. It comes after DeclareEnum, so that the first
    // node finds the type too.
    table.getEnumData("Justification", justification);
}

QvCone::QvCone()
{
    QvFieldTable& table = beginClass(s_class);
    declareField(s_class, "parts", parts);
    declareField(s_class, "bottomRadius", bottomRadius);
    declareField(s_class, "height", height);
    parts.value = ALL;
    bottomRadius.value = 1;
    height.value = 2;
    // The type name "Part" is local to this class's table, so it does not clash with the "Part" of
    // QvCylinder, which also has TOP.
    DeclareEnum(s_class, "Part", {{"SIDES", SIDES}, {"BOTTOM", BOTTOM}, {"ALL", ALL}});
    table.getEnumData("Part", parts);
}

QvCoordinate3::QvCoordinate3()
{
    beginClass(s_class);
    declareField(s_class, "point", point);
    point[0] = {0, 0, 0};
}

QvCube::QvCube()
{
    beginClass(s_class);
    declareField(s_class, "width", width);
    declareField(s_class, "height", height);
    declareField(s_class, "depth", depth);
    // All three edges have the same length, so the default is a cube with edge 2.
    width.value = 2;
    height.value = 2;
    depth.value = 2;
}

QvCylinder::QvCylinder()
{
    QvFieldTable& table = beginClass(s_class);
    declareField(s_class, "parts", parts);
    declareField(s_class, "radius", radius);
    declareField(s_class, "height", height);
    parts.value = ALL;
    radius.value = 1;
    height.value = 2;
    DeclareEnum(s_class, "Part",
                {{"SIDES", SIDES}, {"TOP", TOP}, {"BOTTOM", BOTTOM}, {"ALL", ALL}});
    // Looks in the cylinder's own table, where "Part" includes TOP.
    table.getEnumData("Part", parts);
}

QvDecal::QvDecal()
{
    beginClass(s_class);
    declareField(s_class, "info", info);
    declareField(s_class, "views_num", views_num);
    declareField(s_class, "width", width);
    declareField(s_class, "height", height);
    declareField(s_class, "filename", filename);
    declareField(s_class, "x_origin", x_origin);
    declareField(s_class, "y_origin", y_origin);
    declareField(s_class, "offset", offset);
    declareField(s_class, "R_transp", R_transp);
    declareField(s_class, "G_transp", G_transp);
    declareField(s_class, "B_transp", B_transp);
    declareField(s_class, "colors_num", colors_num);
    // Every field from here on gets a default, but info is left as its field type makes it.
    views_num.value = 0;
    width[0] = 16;
    height[0] = 16;
    filename[0] = "";
    x_origin[0] = 64;
    y_origin[0] = 127;
    offset[0] = {0, 0, 0};
    R_transp[0] = 0;
    G_transp[0] = 0;
    B_transp[0] = 0;
    colors_num[0] = 8;
}

// Enters the common light fields in the table of the class it is given. It also makes the
// beginClass call, so a light built on it must not call beginClass again: that would clear
// firstInstance and leave the light's own fields out of the table.
QvLight::QvLight(QvNodeClass& nodeClass)
{
    beginClass(nodeClass);
    declareField(nodeClass, "on", on);
    declareField(nodeClass, "intensity", intensity);
    declareField(nodeClass, "color", color);
    on.value = 1;
    intensity.value = 1;
    // Equal components give white light.
    color.value[0] = color.value[1] = color.value[2] = 1;
}

QvDirectionalLight::QvDirectionalLight() : QvBuiltIn(s_class)
{
    // There is no beginClass here: the class record goes to the base constructor, and the table
    // must exist before this line.
    declareField(s_class, "direction", direction);
    // Only z is set, for a light pointing along negative z; x and y keep what the field type
    // starts with.
    direction.value[2] = -1;
}

QvFontStyle::QvFontStyle()
{
    QvFieldTable& table = beginClass(s_class);
    declareField(s_class, "size", size);
    declareField(s_class, "family", family);
    declareField(s_class, "style", style);
    size.value = 10;
    family.value = SERIF;
    style.value = NONE;
    // Two enumeration types share one table. The type name keeps them apart, so each getEnumData
    // call below must use the name declared for its field.
    DeclareEnum(s_class, "Family", {{"SERIF", SERIF}, {"SANS", SANS}, {"TYPEWRITER", TYPEWRITER}});
    DeclareEnum(s_class, "Style", {{"NONE", NONE}, {"BOLD", BOLD}, {"ITALIC", ITALIC}});
    table.getEnumData("Family", family);
    table.getEnumData("Style", style);
}

// Common construction of the indexed sets, working on the table of the class passed in. As with
// QvLight, beginClass is called here and not again by the class built on it.
QvIndexedSet::QvIndexedSet(QvNodeClass& nodeClass)
{
    beginClass(nodeClass);
    declareField(nodeClass, "coordIndex", coordIndex);
    declareField(nodeClass, "materialIndex", materialIndex);
    declareField(nodeClass, "normalIndex", normalIndex);
    declareField(nodeClass, "textureCoordIndex", textureCoordIndex);
    // Only coordIndex starts with a usable index, 0; the other three lists start with -1, which
    // cannot be a position in a list.
    coordIndex[0] = 0;
    materialIndex[0] = -1;
    normalIndex[0] = -1;
    textureCoordIndex[0] = -1;
}

QvInfo::QvInfo()
{
    beginClass(s_class);
    declareField(s_class, "string", string);
    string.value = "<Undefined info>";
}

QvLOD::QvLOD()
{
    beginClass(s_class);
    declareField(s_class, "range", range);
    declareField(s_class, "center", center);
    // Only range gets a default here; center keeps the initial value of its field type.
    range[0] = 0;
}

std::pair<int, int> QvLOD::searchedChildren(Search) const
{
    // Both kinds of search see at most the first child: with 3 children the range is [0, 1), with
    // none it is the empty [0, 0).
    return {0, std::min(getNumChildren(), 1)};
}

int QvLOD::writtenChildren() const
{
    // The same limit as in searchedChildren, so what is written and what is searched agree;
    // further children stay in the list but are not written.
    return std::min(getNumChildren(), 1);
}

QvMaterial::QvMaterial()
{
    beginClass(s_class);
    declareField(s_class, "ambientColor", ambientColor);
    declareField(s_class, "diffuseColor", diffuseColor);
    declareField(s_class, "specularColor", specularColor);
    declareField(s_class, "emissiveColor", emissiveColor);
    declareField(s_class, "shininess", shininess);
    declareField(s_class, "transparency", transparency);
    // Each property is a list whose default is entry 0: a dark grey ambient and a light grey
    // diffuse colour, no highlight and no glow.
    ambientColor[0] = {0.2f, 0.2f, 0.2f};
    diffuseColor[0] = {0.8f, 0.8f, 0.8f};
    specularColor[0] = {0, 0, 0};
    emissiveColor[0] = {0, 0, 0};
    shininess[0] = 0.2f;
    transparency[0] = 0;
}

// Serves every class built on it by entering the same "Binding" names in the table of the class
// passed in, so each such class holds its own set.
QvBindingNode::QvBindingNode(QvNodeClass& nodeClass)
{
    QvFieldTable& table = beginClass(nodeClass);
    declareField(nodeClass, "value", value);
    value.value = int32_t(QvBinding::DEFAULT);
    DeclareEnum(nodeClass, "Binding", kBindings);
    table.getEnumData("Binding", value);
}

QvMatrixTransform::QvMatrixTransform()
{
    beginClass(s_class);
    declareField(s_class, "matrix", matrix);
    // Sets the diagonal only, which gives the identity matrix provided that the field starts with
    // zeros elsewhere.
    for (int i = 0; i < 4; ++i)
        matrix.value[i][i] = 1;
}

QvNormal::QvNormal()
{
    beginClass(s_class);
    declareField(s_class, "vector", vector);
    vector[0] = {0, 0, 1};
}

// Begins the class for the cameras and declares what they share; a derived camera then adds its
// own field to the same table.
QvCamera::QvCamera(QvNodeClass& nodeClass)
{
    beginClass(nodeClass);
    declareField(nodeClass, "position", position);
    declareField(nodeClass, "orientation", orientation);
    declareField(nodeClass, "focalDistance", focalDistance);
    position.value[2] = 1;
    // Gives the rotation an axis along z, since an axis of length zero has no direction. The angle
    // is not touched here.
    orientation.axis[2] = 1;
    focalDistance.value = 5;
}

QvOrthographicCamera::QvOrthographicCamera() : QvBuiltIn(s_class)
{
    declareField(s_class, "height", height);
    height.value = 2;
}

QvPerspectiveCamera::QvPerspectiveCamera() : QvBuiltIn(s_class)
{
    declareField(s_class, "heightAngle", heightAngle);
    // An angle in radians, about 0.7854, which is 45 degrees.
    heightAngle.value = kQuarterPi;
}

QvPointLight::QvPointLight() : QvBuiltIn(s_class)
{
    declareField(s_class, "location", location);
    location.value[2] = 1;
}

QvPointSet::QvPointSet()
{
    beginClass(s_class);
    declareField(s_class, "startIndex", startIndex);
    declareField(s_class, "numPoints", numPoints);
    startIndex.value = 0;
    // Not a possible count; in VRML, -1 asks for all points from startIndex on.
    numPoints.value = -1;
}

QvRotation::QvRotation()
{
    beginClass(s_class);
    declareField(s_class, "rotation", rotation);
    rotation.axis[2] = 1;
}

QvScale::QvScale()
{
    beginClass(s_class);
    declareField(s_class, "scaleFactor", scaleFactor);
    // A factor of 1 on each axis leaves sizes unchanged, where 0 would flatten the geometry.
    scaleFactor.value[0] = scaleFactor.value[1] = scaleFactor.value[2] = 1;
}

QvSeparator::QvSeparator()
{
    QvFieldTable& table = beginClass(s_class);
    declareField(s_class, "renderCulling", renderCulling);
    renderCulling.value = AUTO;
    DeclareEnum(s_class, "CullEnabled", {{"ON", ON}, {"OFF", OFF}, {"AUTO", AUTO}});
    table.getEnumData("CullEnabled", renderCulling);
}

QvShapeHints::QvShapeHints()
{
    QvFieldTable& table = beginClass(s_class);
    declareField(s_class, "vertexOrdering", vertexOrdering);
    declareField(s_class, "shapeType", shapeType);
    declareField(s_class, "faceType", faceType);
    declareField(s_class, "creaseAngle", creaseAngle);
    vertexOrdering.value = UNKNOWN_ORDERING;
    shapeType.value = UNKNOWN_SHAPE_TYPE;
    // Unlike the other two hints, the face type does not default to its unknown value.
    faceType.value = CONVEX;
    creaseAngle.value = 0.5f;
    // Three separate types go into the table, each with its own unknown value, so the type names
    // must match those in the getEnumData calls below.
    DeclareEnum(s_class, "VertexOrdering",
                {{"UNKNOWN_ORDERING", UNKNOWN_ORDERING},
                 {"CLOCKWISE", CLOCKWISE},
                 {"COUNTERCLOCKWISE", COUNTERCLOCKWISE}});
    DeclareEnum(s_class, "ShapeType",
                {{"UNKNOWN_SHAPE_TYPE", UNKNOWN_SHAPE_TYPE}, {"SOLID", SOLID}});
    DeclareEnum(s_class, "FaceType",
                {{"UNKNOWN_FACE_TYPE", UNKNOWN_FACE_TYPE}, {"CONVEX", CONVEX}});
    table.getEnumData("VertexOrdering", vertexOrdering);
    table.getEnumData("ShapeType", shapeType);
    table.getEnumData("FaceType", faceType);
}

QvSphere::QvSphere()
{
    beginClass(s_class);
    declareField(s_class, "radius", radius);
    radius.value = 1;
}

QvSpotLight::QvSpotLight() : QvBuiltIn(s_class)
{
    declareField(s_class, "location", location);
    declareField(s_class, "direction", direction);
    declareField(s_class, "dropOffRate", dropOffRate);
    declareField(s_class, "cutOffAngle", cutOffAngle);
    location.value[2] = 1;
    direction.value[2] = -1;
    dropOffRate.value = 0;
    // The same 45 degrees, in radians, as the default heightAngle of the perspective camera.
    cutOffAngle.value = kQuarterPi;
}

QvSwitch::QvSwitch()
{
    beginClass(s_class);
    declareField(s_class, "whichChild", whichChild);
    // No child is chosen by default, so searches other than the first do not go below a new
    // switch.
    whichChild.value = kNone;
}

std::pair<int, int> QvSwitch::searchedChildren(Search search) const
{
    const int count = getNumChildren();
    // The first search ignores the choice and visits every child, so findFirst can reach nodes
    // that countMatching passes over.
    if (search == Search::First || whichChild.value == kAll)
        return {0, count};
    // The bounds check matters because whichChild may hold any number. With 3 children, a value of
    // 1 gives [1, 2), while 3 is past the end and falls through to the empty range.
    if (whichChild.value >= 0 && whichChild.value < count)
        return {whichChild.value, whichChild.value + 1};
    return {0, 0};
}

QvTexture2::QvTexture2()
{
    QvFieldTable& table = beginClass(s_class);
    declareField(s_class, "filename", filename);
    declareField(s_class, "image", image);
    declareField(s_class, "wrapS", wrapS);
    declareField(s_class, "wrapT", wrapT);
    wrapS.value = REPEAT;
    wrapT.value = REPEAT;
    DeclareEnum(s_class, "Wrap", {{"REPEAT", REPEAT}, {"CLAMP", CLAMP}});
    // Both directions use the one "Wrap" type, but each field needs its own call.
    table.getEnumData("Wrap", wrapS);
    table.getEnumData("Wrap", wrapT);
}

QvTexture2Transform::QvTexture2Transform()
{
    beginClass(s_class);
    declareField(s_class, "translation", translation);
    declareField(s_class, "rotation", rotation);
    declareField(s_class, "scaleFactor", scaleFactor);
    declareField(s_class, "center", center);
    rotation.value = 0;
    // With the angle of 0 above, this neither turns nor scales the texture; translation and center
    // keep their field type's initial values.
    scaleFactor.value[0] = scaleFactor.value[1] = 1;
}

QvTextureCoordinate2::QvTextureCoordinate2()
{
    beginClass(s_class);
    declareField(s_class, "point", point);
    point[0] = {0, 0};
}

QvTransform::QvTransform()
{
    beginClass(s_class);
    declareField(s_class, "translation", translation);
    declareField(s_class, "rotation", rotation);
    declareField(s_class, "scaleFactor", scaleFactor);
    declareField(s_class, "scaleOrientation", scaleOrientation);
    declareField(s_class, "center", center);
    rotation.axis[2] = 1;
    scaleFactor.value[0] = scaleFactor.value[1] = scaleFactor.value[2] = 1;
    // Set along z like the axis of rotation, so that neither rotation has an axis of length zero.
    scaleOrientation.axis[2] = 1;
}

QvTransformSeparator::QvTransformSeparator()
{
    // Needed although the class declares no field: getFieldTable answers with this class's table,
    // which would otherwise be null.
    beginClass(s_class);
}

QvTranslation::QvTranslation()
{
    beginClass(s_class);
    declareField(s_class, "translation", translation);
}

QvWWWAnchor::QvWWWAnchor()
{
    QvFieldTable& table = beginClass(s_class);
    declareField(s_class, "name", name);
    declareField(s_class, "description", description);
    declareField(s_class, "map", map);
    map.value = NONE;
    DeclareEnum(s_class, "Map", {{"NONE", NONE}, {"POINT", POINT}});
    table.getEnumData("Map", map);
}

int QvWWWAnchor::writtenChildren() const
{
    // Of several children only the first is written; an anchor without children writes none.
    return std::min(getNumChildren(), 1);
}

QvWWWInline::QvWWWInline()
{
    beginClass(s_class);
    declareField(s_class, "name", name);
    declareField(s_class, "bboxSize", bboxSize);
    declareField(s_class, "bboxCenter", bboxCenter);
}

std::pair<int, int> QvWWWInline::searchedChildren(Search) const
{
    // Hides the children from both kinds of search, although writtenChildren still lets the first
    // one be written.
    return {0, 0};
}

int QvWWWInline::writtenChildren() const
{
    return std::min(getNumChildren(), 1);
}

// The table belongs to this one node, as the fields of an unknown node are its own and cannot be
// shared through a class record.
QvUnknownNode::QvUnknownNode()
    : m_fields(std::make_unique<QvFieldTable>(QvFieldTable::Fields::OfOneNode))
{
    setBuiltIn(false);
}

QvUnknownNode::~QvUnknownNode()
{
    // The node owns its field objects. They are deleted here while m_fields still exists to list
    // them; the table itself goes after this body, with the member.
    for (int i = 0; i < m_fields->getNumFields(); ++i)
        delete m_fields->getField(this, i);
}

std::pair<int, int> QvUnknownNode::searchedChildren(Search) const
{
    return {0, 0};
}

// Writes nothing, so an unknown node leaves no trace in the text, whatever its name or fields.
void QvUnknownNode::write(std::ostream&, QvTraversalState*) {}

namespace
{
// Gives each class a plain function of the same type, so that kBuiltInClasses can hold them all.
// The node comes back with count 0.
template <class Node> QvNode* NewNode()
{
    return new Node;
}

struct BuiltInClass
{
    const char* nodeName;
    QvNode* (*make)();
};

// The names are the node names of the class records, which the writers print, so written node
// names can be looked up here. QvUnknownNode has no line and cannot be made by name.
const BuiltInClass kBuiltInClasses[] = {
    {"AsciiText", NewNode<QvAsciiText>},
    {"Cone", NewNode<QvCone>},
    {"Coordinate3", NewNode<QvCoordinate3>},
    {"Cube", NewNode<QvCube>},
    {"Cylinder", NewNode<QvCylinder>},
    {"Decal", NewNode<QvDecal>},
    {"DirectionalLight", NewNode<QvDirectionalLight>},
    {"FontStyle", NewNode<QvFontStyle>},
    {"Group", NewNode<QvGroup>},
    {"IndexedFaceSet", NewNode<QvIndexedFaceSet>},
    {"IndexedLineSet", NewNode<QvIndexedLineSet>},
    {"Info", NewNode<QvInfo>},
    {"LOD", NewNode<QvLOD>},
    {"Material", NewNode<QvMaterial>},
    {"MaterialBinding", NewNode<QvMaterialBinding>},
    {"MatrixTransform", NewNode<QvMatrixTransform>},
    {"Normal", NewNode<QvNormal>},
    {"NormalBinding", NewNode<QvNormalBinding>},
    {"OrthographicCamera", NewNode<QvOrthographicCamera>},
    {"PerspectiveCamera", NewNode<QvPerspectiveCamera>},
    {"PointLight", NewNode<QvPointLight>},
    {"PointSet", NewNode<QvPointSet>},
    {"Rotation", NewNode<QvRotation>},
    {"Scale", NewNode<QvScale>},
    {"Separator", NewNode<QvSeparator>},
    {"ShapeHints", NewNode<QvShapeHints>},
    {"Sphere", NewNode<QvSphere>},
    {"SpotLight", NewNode<QvSpotLight>},
    {"Switch", NewNode<QvSwitch>},
    {"Texture2", NewNode<QvTexture2>},
    {"Texture2Transform", NewNode<QvTexture2Transform>},
    {"TextureCoordinate2", NewNode<QvTextureCoordinate2>},
    {"Transform", NewNode<QvTransform>},
    {"TransformSeparator", NewNode<QvTransformSeparator>},
    {"Translation", NewNode<QvTranslation>},
    {"WWWAnchor", NewNode<QvWWWAnchor>},
    {"WWWInline", NewNode<QvWWWInline>},
};
} // namespace

// Compares names exactly, so "Cone" makes a cone and "cone" gives null. The name must not be null,
// since strcmp reads it. The caller receives an unreferenced node and has to ref it or put it in a
// list that does.
QvNode* makeBuiltInNode(const char* nodeName)
{
    for (const BuiltInClass& c : kBuiltInClasses)
        if (std::strcmp(c.nodeName, nodeName) == 0)
            return c.make();
    return nullptr;
}
