// The traversal state that writeVrmlFile hands the node writers: thirteen
// stacks of elements by depth, one per kind of state a VRML 1.0 graph
// carries. The writers pass it to their children and read nothing of it;
// nothing in this library pushes or adds, so it stays empty.
#pragma once

#include <iosfwd>

class QvNode;

class QvStateElement
{
public:
    enum Type
    {
        Unknown,
        OrthographicCamera,
        PerspectiveCamera,
        DirectionalLight,
        PointLight,
        SpotLight,
        NoOpTransform,
        MatrixTransform,
        Rotation,
        Scale,
        Transform,
        Translation,
    };

    QvStateElement() = default;
    QvStateElement(const QvStateElement&) = delete;
    QvStateElement& operator=(const QvStateElement&) = delete;
    virtual ~QvStateElement() = default;
    /// "\t\tElement of type <type>".
    virtual void print(std::ostream& out) const;

    int depth = -1;
    QvStateElement* next = nullptr;
    QvNode* data = nullptr;
    Type type = Unknown;
};

class QvTraversalState
{
public:
    enum Stack
    {
        CameraIndex,
        Coordinate3Index,
        FontStyleIndex,
        LightIndex,
        MaterialBindingIndex,
        MaterialIndex,
        NormalBindingIndex,
        NormalIndex,
        ShapeHintsIndex,
        Texture2Index,
        Texture2TransformIndex,
        TextureCoordinate2Index,
        TransformationIndex,
        NumStacks,
    };

    QvTraversalState() = default;
    QvTraversalState(const QvTraversalState&) = delete;
    QvTraversalState& operator=(const QvTraversalState&) = delete;
    /// Pops to depth 0, deleting every element.
    ~QvTraversalState();

    void push() { ++m_depth; }
    /// One level up; the elements deeper than the new depth are deleted.
    void pop();
    /// The element takes the current depth and tops the stack.
    void addElement(Stack stack, QvStateElement* element);
    QvStateElement* getTopElement(Stack stack) const { return m_stacks[stack]; }
    int getDepth() const { return m_depth; }
    void print(std::ostream& out) const;

private:
    int m_depth = 0;
    QvStateElement* m_stacks[NumStacks] = {};
};
