// CSkybowlView: the cube panorama seen from its centre in a picture of the
// render size, turned by the arrow keys or the mouse and zoomed by moving
// the eye. While the user acts it renders at half resolution; the next
// tick of its timer renders the still view at full resolution.
#pragma once

#include "image/PixelMap.h"
#include "math/Vector3D.h"
#include "platform/mfc/afxwin.h"

class CSkybowlDoc;

class CSkybowlView : public CView
{
    DECLARE_DYNCREATE(CSkybowlView)
    DECLARE_MESSAGE_MAP()
public:
    CSkybowlView();

    CSkybowlDoc* GetDocument() const;
    void OnDraw(CDC* dc) override;
    void OnInitialUpdate() override;

    /// The current frame into the display picture.
    void render();
    /// The display picture onto the whole client area.
    void draw();
    void render_and_draw()
    {
        render();
        draw();
    }
    /// Angles and eye back to the start for a new panorama.
    void reset_position();
    /// The vertical field of view the rasteriser gets: narrower as the eye
    /// moves towards the sphere.
    float effective_field_of_view() const;
    /// Moves the eye `steps` move steps towards the sphere point ahead.
    void move_eye(int steps);
    /// Renders and draws 100 times and writes the processor time taken as a
    /// line of "out.txt" in the current folder (a link there is replaced,
    /// not followed).
    void timing_run();
    /// The render size; the pictures follow.
    void set_render_size(int width, int height);

    int render_width() const { return m_renderWidth; }
    int render_height() const { return m_renderHeight; }
    float field_of_view() const { return m_fieldOfView; }
    void set_field_of_view(float fov) { m_fieldOfView = fov; }
    float yaw() const { return m_yaw; }
    float pitch() const { return m_pitch; }
    bool half_resolution() const { return m_display == &m_halfImage; }
    const PixelMap& full_image() const { return m_fullImage; }

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnTimer(UINT_PTR id);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    BOOL OnEraseBkgnd(CDC* dc);

private:
    /// The point of the sphere in the view direction.
    Vector3D sphere_point() const;
    /// Half resolution, rendered and drawn at once.
    void interact();

    CPoint m_lastMouse{-1, -1};
    int m_renderWidth = 320, m_renderHeight = 200;
    PixelMap* m_display = nullptr;
    UINT_PTR m_timer = 0;
    float m_pitch = 0, m_yaw = 0;
    float m_effectiveFieldOfView;
    float m_yawStep = 0.0349066f, m_pitchStep = 0.0349066f;
    PixelMap m_halfImage;
    PixelMap m_fullImage;
    float m_fieldOfView;
    double m_sphereRadius = 1.0;
    double m_moveStep = 0.01;
    Vector3D m_eye;
};
