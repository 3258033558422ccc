// The catalogue of the node library: the 36 node classes of the VRML 1.0
// standard, the decal QvDecal (which the standard does not have) and
// QvUnknownNode, which stands for a node of any other class read from a
// file. Fields are public members in declaration order, which is also the
// order of the class field table and of writing; every field of a new node
// holds its default and has its default flag set.
#pragma once

#include "plugins/Vrmlwriter/vrml/QvFieldTable.h"
#include "plugins/Vrmlwriter/vrml/QvFields.h"
#include "plugins/Vrmlwriter/vrml/QvNode.h"

#include <memory>
#include <string>

/// What every built-in class adds to its base: its class, `s_class`.
template <class Derived, class Base> class QvBuiltIn : public Base
{
protected:
    using Base::Base;
    const QvNodeClass& nodeClass() const override { return Derived::s_class; }
};

class QvAsciiText : public QvBuiltIn<QvAsciiText, QvNode>
{
public:
    static QvNodeClass s_class;
    enum Justification
    {
        LEFT = 0,
        CENTER = 1,
        RIGHT = 2,
    };
    QvAsciiText();
    QvMFString string;
    QvSFFloat spacing;
    QvSFEnum justification;
    QvMFFloat width;
};

class QvCone : public QvBuiltIn<QvCone, QvNode>
{
public:
    static QvNodeClass s_class;
    enum Part
    {
        SIDES = 1,
        BOTTOM = 2,
        ALL = 3,
    };
    QvCone();
    QvSFBitMask parts;
    QvSFFloat bottomRadius;
    QvSFFloat height;
};

class QvCoordinate3 : public QvBuiltIn<QvCoordinate3, QvNode>
{
public:
    static QvNodeClass s_class;
    QvCoordinate3();
    QvMFVec3f point;
};

class QvCube : public QvBuiltIn<QvCube, QvNode>
{
public:
    static QvNodeClass s_class;
    QvCube();
    QvSFFloat width;
    QvSFFloat height;
    QvSFFloat depth;
};

class QvCylinder : public QvBuiltIn<QvCylinder, QvNode>
{
public:
    static QvNodeClass s_class;
    enum Part
    {
        SIDES = 1,
        TOP = 2,
        BOTTOM = 4,
        ALL = 7,
    };
    QvCylinder();
    QvSFBitMask parts;
    QvSFFloat radius;
    QvSFFloat height;
};

/// A flat picture object with one or more views; every list holds one
/// element per view.
class QvDecal : public QvBuiltIn<QvDecal, QvNode>
{
public:
    static QvNodeClass s_class;
    QvDecal();
    QvSFString info;
    QvSFLong views_num;
    QvMFFloat width;
    QvMFFloat height;
    QvMFString filename;
    QvMFLong x_origin;
    QvMFLong y_origin;
    QvMFVec3f offset;
    QvMFLong R_transp;
    QvMFLong G_transp;
    QvMFLong B_transp;
    QvMFLong colors_num;
};

/// What the three lights share; each adds where it stands and points.
class QvLight : public QvNode
{
public:
    QvSFBool on;
    QvSFFloat intensity;
    QvSFColor color;

protected:
    explicit QvLight(QvNodeClass& nodeClass);
};

class QvDirectionalLight : public QvBuiltIn<QvDirectionalLight, QvLight>
{
public:
    static QvNodeClass s_class;
    QvDirectionalLight();
    QvSFVec3f direction;
};

class QvFontStyle : public QvBuiltIn<QvFontStyle, QvNode>
{
public:
    static QvNodeClass s_class;
    enum Family
    {
        SERIF = 0,
        SANS = 1,
        TYPEWRITER = 2,
    };
    enum Style
    {
        NONE = 0,
        BOLD = 1,
        ITALIC = 2,
    };
    QvFontStyle();
    QvSFFloat size;
    QvSFEnum family;
    QvSFBitMask style;
};

/// What the face and line sets share: indices into the coordinates,
/// materials, normals and texture coordinates, each run ended by -1.
class QvIndexedSet : public QvNode
{
public:
    QvMFLong coordIndex;
    QvMFLong materialIndex;
    QvMFLong normalIndex;
    QvMFLong textureCoordIndex;

protected:
    explicit QvIndexedSet(QvNodeClass& nodeClass);
};

class QvIndexedFaceSet : public QvBuiltIn<QvIndexedFaceSet, QvIndexedSet>
{
public:
    static QvNodeClass s_class;
    QvIndexedFaceSet() : QvBuiltIn(s_class) {}
};

class QvIndexedLineSet : public QvBuiltIn<QvIndexedLineSet, QvIndexedSet>
{
public:
    static QvNodeClass s_class;
    QvIndexedLineSet() : QvBuiltIn(s_class) {}
};

class QvInfo : public QvBuiltIn<QvInfo, QvNode>
{
public:
    static QvNodeClass s_class;
    QvInfo();
    QvSFString string;
};

/// Levels of detail; the writers and searches take its first child only.
class QvLOD : public QvBuiltIn<QvLOD, QvGroup>
{
public:
    static QvNodeClass s_class;
    QvLOD();
    QvMFFloat range;
    QvSFVec3f center;

protected:
    std::pair<int, int> searchedChildren(Search search) const override;
    int writtenChildren() const override;
};

class QvMaterial : public QvBuiltIn<QvMaterial, QvNode>
{
public:
    static QvNodeClass s_class;
    QvMaterial();
    QvMFColor ambientColor;
    QvMFColor diffuseColor;
    QvMFColor specularColor;
    QvMFColor emissiveColor;
    QvMFFloat shininess;
    QvMFFloat transparency;
};

/// The values of "Binding", the enumeration of both binding nodes.
enum class QvBinding
{
    DEFAULT = 0,
    OVERALL = 1,
    PER_PART = 2,
    PER_PART_INDEXED = 3,
    PER_FACE = 4,
    PER_FACE_INDEXED = 5,
    PER_VERTEX = 6,
    PER_VERTEX_INDEXED = 7,
};

/// What both binding nodes share: how materials or normals bind to the
/// shapes that follow.
class QvBindingNode : public QvNode
{
public:
    QvSFEnum value;

protected:
    explicit QvBindingNode(QvNodeClass& nodeClass);
};

class QvMaterialBinding : public QvBuiltIn<QvMaterialBinding, QvBindingNode>
{
public:
    static QvNodeClass s_class;
    QvMaterialBinding() : QvBuiltIn(s_class) {}
};

class QvMatrixTransform : public QvBuiltIn<QvMatrixTransform, QvNode>
{
public:
    static QvNodeClass s_class;
    QvMatrixTransform();
    QvSFMatrix matrix;
};

class QvNormal : public QvBuiltIn<QvNormal, QvNode>
{
public:
    static QvNodeClass s_class;
    QvNormal();
    QvMFVec3f vector;
};

class QvNormalBinding : public QvBuiltIn<QvNormalBinding, QvBindingNode>
{
public:
    static QvNodeClass s_class;
    QvNormalBinding() : QvBuiltIn(s_class) {}
};

/// What both cameras share; each adds the size of its view.
class QvCamera : public QvNode
{
public:
    QvSFVec3f position;
    QvSFRotation orientation;
    QvSFFloat focalDistance;

protected:
    explicit QvCamera(QvNodeClass& nodeClass);
};

class QvOrthographicCamera : public QvBuiltIn<QvOrthographicCamera, QvCamera>
{
public:
    static QvNodeClass s_class;
    QvOrthographicCamera();
    QvSFFloat height;
};

class QvPerspectiveCamera : public QvBuiltIn<QvPerspectiveCamera, QvCamera>
{
public:
    static QvNodeClass s_class;
    QvPerspectiveCamera();
    QvSFFloat heightAngle;
};

class QvPointLight : public QvBuiltIn<QvPointLight, QvLight>
{
public:
    static QvNodeClass s_class;
    QvPointLight();
    QvSFVec3f location;
};

class QvPointSet : public QvBuiltIn<QvPointSet, QvNode>
{
public:
    static QvNodeClass s_class;
    QvPointSet();
    QvSFLong startIndex;
    QvSFLong numPoints;
};

class QvRotation : public QvBuiltIn<QvRotation, QvNode>
{
public:
    static QvNodeClass s_class;
    QvRotation();
    QvSFRotation rotation;
};

class QvScale : public QvBuiltIn<QvScale, QvNode>
{
public:
    static QvNodeClass s_class;
    QvScale();
    QvSFVec3f scaleFactor;
};

class QvSeparator : public QvBuiltIn<QvSeparator, QvGroup>
{
public:
    static QvNodeClass s_class;
    enum CullEnabled
    {
        OFF = 0,
        ON = 1,
        AUTO = 2,
    };
    QvSeparator();
    QvSFEnum renderCulling;
};

class QvShapeHints : public QvBuiltIn<QvShapeHints, QvNode>
{
public:
    static QvNodeClass s_class;
    enum VertexOrdering
    {
        UNKNOWN_ORDERING = 0,
        CLOCKWISE = 1,
        COUNTERCLOCKWISE = 2,
    };
    enum ShapeType
    {
        UNKNOWN_SHAPE_TYPE = 0,
        SOLID = 1,
    };
    enum FaceType
    {
        UNKNOWN_FACE_TYPE = 0,
        CONVEX = 1,
    };
    QvShapeHints();
    QvSFEnum vertexOrdering;
    QvSFEnum shapeType;
    QvSFEnum faceType;
    QvSFFloat creaseAngle;
};

class QvSphere : public QvBuiltIn<QvSphere, QvNode>
{
public:
    static QvNodeClass s_class;
    QvSphere();
    QvSFFloat radius;
};

class QvSpotLight : public QvBuiltIn<QvSpotLight, QvLight>
{
public:
    static QvNodeClass s_class;
    QvSpotLight();
    QvSFVec3f location;
    QvSFVec3f direction;
    QvSFFloat dropOffRate;
    QvSFFloat cutOffAngle;
};

/// Searches other than findFirst take only the child that whichChild
/// names (none for -1, all for -3); the writers write all.
class QvSwitch : public QvBuiltIn<QvSwitch, QvGroup>
{
public:
    static QvNodeClass s_class;
    static constexpr int32_t kNone = -1;
    static constexpr int32_t kAll = -3;
    QvSwitch();
    QvSFLong whichChild;

protected:
    std::pair<int, int> searchedChildren(Search search) const override;
};

class QvTexture2 : public QvBuiltIn<QvTexture2, QvNode>
{
public:
    static QvNodeClass s_class;
    enum Wrap
    {
        REPEAT = 0,
        CLAMP = 1,
    };
    QvTexture2();
    QvSFString filename;
    QvSFImage image;
    QvSFEnum wrapS;
    QvSFEnum wrapT;

    /// Reads the body; a named picture would be loaded here, which this
    /// library leaves to its users.
    bool readBody(QvTextInput& in) override;
};

class QvTexture2Transform : public QvBuiltIn<QvTexture2Transform, QvNode>
{
public:
    static QvNodeClass s_class;
    QvTexture2Transform();
    QvSFVec2f translation;
    QvSFFloat rotation;
    QvSFVec2f scaleFactor;
    QvSFVec2f center;
};

class QvTextureCoordinate2 : public QvBuiltIn<QvTextureCoordinate2, QvNode>
{
public:
    static QvNodeClass s_class;
    QvTextureCoordinate2();
    QvMFVec2f point;
};

class QvTransform : public QvBuiltIn<QvTransform, QvNode>
{
public:
    static QvNodeClass s_class;
    QvTransform();
    QvSFVec3f translation;
    QvSFRotation rotation;
    QvSFVec3f scaleFactor;
    QvSFRotation scaleOrientation;
    QvSFVec3f center;
};

class QvTransformSeparator : public QvBuiltIn<QvTransformSeparator, QvGroup>
{
public:
    static QvNodeClass s_class;
    QvTransformSeparator();
};

class QvTranslation : public QvBuiltIn<QvTranslation, QvNode>
{
public:
    static QvNodeClass s_class;
    QvTranslation();
    QvSFVec3f translation;
};

/// The writers write its first child only; searches visit all.
class QvWWWAnchor : public QvBuiltIn<QvWWWAnchor, QvGroup>
{
public:
    static QvNodeClass s_class;
    enum Map
    {
        NONE = 0,
        POINT = 1,
    };
    QvWWWAnchor();
    QvSFString name;
    QvSFString description;
    QvSFEnum map;

protected:
    int writtenChildren() const override;
};

/// The writers write its first child only; searches visit none.
class QvWWWInline : public QvBuiltIn<QvWWWInline, QvGroup>
{
public:
    static QvNodeClass s_class;
    QvWWWInline();
    QvSFString name;
    QvSFVec3f bboxSize;
    QvSFVec3f bboxCenter;

protected:
    std::pair<int, int> searchedChildren(Search search) const override;
    int writtenChildren() const override;
};

/// A node of a class that is not built in, with the fields its file
/// specified ("fields [type name, ...]") in a table of its own. It writes
/// nothing and searches visit none of its children.
class QvUnknownNode : public QvGroup
{
public:
    static QvNodeClass s_class;
    QvUnknownNode();
    ~QvUnknownNode() override;

    /// The class name read from the file.
    const std::string& getUnknownClassName() const { return m_unknownClassName; }
    void setClassName(const char* name) { m_unknownClassName = name; }
    QvFieldTable* getFieldTable() const override { return m_fields.get(); }
    void write(std::ostream& out, QvTraversalState* state) override;

protected:
    const QvNodeClass& nodeClass() const override { return s_class; }
    std::pair<int, int> searchedChildren(Search search) const override;
    int writtenChildren() const override { return 0; }

private:
    std::string m_unknownClassName;
    std::unique_ptr<QvFieldTable> m_fields;
};

/// A new node of the built-in class with this VRML node name ("Cone"), or
/// null when no built-in class has it.
QvNode* makeBuiltInNode(const char* nodeName);
