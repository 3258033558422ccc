// RendererType: how a view port puts the scene on the screen, from the
// cheapest drawing to the final picture. The types are ordered: limits such
// as "redrawn automatically up to" or "used while dragging" are types too,
// and code compares them. The three line types and the smooth type are
// drawn by OpenGL on the view port's layers; the types above are rendered
// by the software renderer on rendering threads. The values are the
// numbers the program has always used for them.
//
// Light on purpose: the scene model, the view-port settings and every
// subsystem include it; it includes nothing.
//
// `RendererType` (`scene3d/viewbase/RendererType.h`, an `enum class` that includes nothing;
// `G3D_Object::RendererType` is the same type) names the view port's ways of drawing with their old
// numbers: bounding boxes 0, skeleton 1, wireframe 2 (`IsLineDrawing`), smooth OpenGL 3 (with them
// `IsDrawnByOpenGL`), the software renderer shading each vertex 4 or each sample 5 (`IsSoftware`);
// `AboveAll` (6) is only a limit, the initial `G3D_Object::WhatAutomaticRedraw`. Code compares
// types by the predicates and names, never by number.
#pragma once

enum class RendererType : int
{
    BoundingBoxes = 0,  ///< lines: each object's bounding box
    Skeleton = 1,       ///< lines: the objects' skeletons
    Wireframe = 2,      ///< lines: wire frames
    OpenGL = 3,         ///< smooth OpenGL shading, the only type with display lists
    SoftwareVertex = 4, ///< software renderer, every vertex shaded (draft)
    SoftwarePixel = 5,  ///< software renderer, every sample shaded (preview and final)
    /// Not a type: a limit above every type ("all types redrawn
    /// automatically").
    AboveAll = 6,
};

/// Types 0 to 2: lines drawn by OpenGL, with the grid and the axes.
constexpr bool IsLineDrawing(RendererType type)
{
    return type <= RendererType::Wireframe;
}

/// Types 0 to 3: drawn by OpenGL on the view port's layers.
constexpr bool IsDrawnByOpenGL(RendererType type)
{
    return type <= RendererType::OpenGL;
}

/// Types above 3: rendered by the software renderer into a buffer.
constexpr bool IsSoftware(RendererType type)
{
    return type > RendererType::OpenGL;
}

/// Types 0 to 5, the ones a renderer exists for.
constexpr bool IsKnownRendererType(RendererType type)
{
    return type >= RendererType::BoundingBoxes && type <= RendererType::SoftwarePixel;
}
