// What the scene model asks of the object selector: an object's drawing
// colour, the named colours and the reset at the end of a project. The
// selector lives in a room above the model (selection/ObjectSelector.h); it
// implements this and answers Get().
#pragma once

#include "image/Colors.h"
#include "scene3d/module/Forward.h"

class SelectorServices
{
public:
    /// The colour of the object for drawing; false when it is not drawn.
    virtual bool get_color(RGB_Color& out, G3D_Object* object, int key = 0) = 0;
    /// The named colour's entry at index, else dflt.
    virtual RGB_Color get_named_color(const char* name, long index,
                                      const RGB_Color& dflt) const = 0;
    /// Empties the selections and frees every item.
    virtual void Reset() = 0;

    /// The process's selector (defined beside the object selector).
    static SelectorServices* Get();

protected:
    ~SelectorServices() = default;
};
