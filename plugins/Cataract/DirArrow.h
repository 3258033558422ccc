// DirArrow: a scene object that shows and edits a direction of another
// object (its owner): it stands at the owner's position plus the direction,
// follows the owner through the object call-backs, and dragging it changes
// the direction. It is auxiliary: its owner writes it (the direction
// travels in the owner's record), the scene's containers do not. It is
// drawn as a line with a four-sided head in the line drawings of the
// context draw modes only.
//
// `DirArrow`, an auxiliary scene object that shows and edits a direction of its owner (at the
// owner's position plus the direction, moved with it on its commands, dragged to change the
// direction, hidden when the owner leaves the scene, deleted when it is shut down; drawn as a line
// with a four-sided head of 15 pixels, a quarter of a shorter arrow, in the line drawings of the
// context draw modes).
#pragma once

#include "base/CallBack.h"
#include "base/GObject.h"
#include "base/GString.h"
#include "image/Colors.h"
#include "math/Vector3D.h"
#include "scene3d/G3D_Object.h"

class DirArrow : public G3D_Object
{
public:
    /// Hidden, unattached, direction zero; listens to the object call-backs.
    DirArrow();
    /// Copies the owner, the direction, the colours and the name; listens to
    /// nothing.
    DirArrow(const DirArrow& other);
    DirArrow& operator=(const DirArrow&) = delete;
    /// Leaves the scene, then stops listening.
    ~DirArrow() override;

    /// Binds the owner and links the two scene-tree items; nothing for null.
    void attachTo(G3D_Object* owner);
    G3D_Object* get_owner_object() const { return m_owner.get(); }
    /// The direction becomes v and the arrow moves to the owner's position
    /// plus v.
    void set_pos(const Vector3D& v);
    const Vector3D& get_pos() const { return m_direction; }

    const RGB_Color& get_normal_color() const { return m_normal_color; }
    void set_normal_color(const RGB_Color& c) { m_normal_color = c; }
    const RGB_Color& get_selected_color() const { return m_selected_color; }
    void set_selected_color(const RGB_Color& c) { m_selected_color = c; }
    const GString& get_color_name() const { return m_color_name; }
    void set_color_name(const char* name) { m_color_name = name; }

    /// The line from the owner to the tip and the four triangles of the
    /// head, in the renderer's own colour.
    void draw(GRenderer& renderer, RendererType type) override;

    /// The four corners of the base of the head of an arrow from base to
    /// tip, in order around it: the head is kHeadPixels pixels long (pixel:
    /// the size of one pixel at the tip), at most a quarter of the arrow;
    /// its sides are across the view axis and the arrow, or the view's x
    /// and y axes for an arrow along the view axis.
    struct Head
    {
        Vector3D corners[4];
    };
    static Head MakeHead(const Vector3D& base, const Vector3D& tip, double pixel,
                         const Vector3D& view_axis, const Vector3D& view_x, const Vector3D& view_y);
    static constexpr double kHeadPixels = 15.0;
    /// Half the width of the head, relative to its length.
    static constexpr double kHeadHalfWidth = 0.3;

    G_DECLARE_META()

private:
    /// The owner's position, or the origin without a live owner.
    Vector3D get_pos0() const;
    static void ObjectChangedCallBack(GCallBackReason reason, void* info, void* client);
    void register_callbacks(bool on);
    void OnObjChanged();
    void OnLocChanged();
    void OnObjState();
    void OnObjDestroyed();
    void OnObjRemoved();

    TGPointer<G3D_Object> m_owner;
    /// The owner as bound, to know it also while it is being shut down.
    G3D_Object* m_owner_raw = nullptr;
    Vector3D m_direction;
    RGB_Color m_normal_color;
    RGB_Color m_selected_color;
    GString m_color_name;
    bool m_following = false;
};
