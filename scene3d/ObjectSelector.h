// The object selector: the scene-wide service that answers the colour in
// which an object is drawn (by selection and draw mode). Its items,
// selections and colour coding join this class later.
#pragma once

#include "image/Colors.h"

class G3D_Object;

class ObjectSelector
{
public:
    ObjectSelector() = default;
    virtual ~ObjectSelector();

    /// The colour of the object for drawing; false when it is not drawn.
    /// Here: the object's own palette colour.
    virtual bool get_color(RGB_Color& out, G3D_Object* object, int key = 0);

    /// 0 normal, 1 colour coded, 2 context normal, 3 context colour coded.
    int get_draw_mode() const { return m_drawMode; }
    void set_draw_mode(int mode) { m_drawMode = mode; }

    /// The scene's selector (a plain one until another is installed).
    static ObjectSelector* Get();
    /// Installs a selector (null: the plain one again); not owned.
    static void Install(ObjectSelector* selector);

private:
    int m_drawMode = 0;
};
