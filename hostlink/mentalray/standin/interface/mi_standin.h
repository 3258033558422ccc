/* The shapes of the mental ray shader interface that the link's volume
 * shaders use, as a stand-in of our own (mental ray cannot run here): the
 * values a shader reads of the renderer's state and the three conversions
 * of points that a shader binds by name at run time. Nothing else of the
 * renderer is here; see README.md.
 *
 * The renderer's internal space is its world space. Its camera is a
 * pinhole at `position` looking along the camera's negative z axis, with
 * the camera's axes `axes` in the world (all zero: the world's own axes);
 * raster x runs from 0 at the left to x_resolution at the right, raster y
 * from 0 at the bottom to y_resolution at the top.
 */
#ifndef MRV_MI_STANDIN_H
#define MRV_MI_STANDIN_H

#ifdef __cplusplus
extern "C"
{
#endif

    typedef int miBoolean;
#define miFALSE 0
#define miTRUE 1

    typedef struct miVector
    {
        float x, y, z;
    } miVector;

    typedef struct miColor
    {
        float r, g, b, a;
    } miColor;

    /* The kinds of ray a shader is called for. */
    typedef enum miRay_type
    {
        miRAY_EYE = 0,
        miRAY_TRANSPARENT = 1,
        miRAY_REFLECT = 2
    } miRay_type;

    typedef struct miCamera
    {
        int x_resolution;
        int y_resolution;
        /* The stand-in's own pinhole. */
        miVector position;
        float focal;      /* in pixels */
        miVector axes[3]; /* the camera's x, y and z in the world; all zero: the world's */
    } miCamera;

    typedef struct miState
    {
        int type; /* a miRay_type */
        const miCamera* camera;
        miVector org;   /* where the ray starts */
        double dist;    /* from its start to its hit; 0 when it hit nothing */
        miVector point; /* the hit */
    } miState;

    /* The renderer's conversions of a point from its internal space; the
     * shaders find them by name in the module the renderer hands them. */
    typedef miBoolean (*miPointConversion)(miState* state, miVector* result, miVector* point);
    miBoolean mi_point_to_world(miState* state, miVector* result, miVector* point);
    miBoolean mi_point_to_camera(miState* state, miVector* result, miVector* point);
    miBoolean mi_point_to_raster(miState* state, miVector* result, miVector* point);

    /* What a volume shader library exports, for a shader named NAME:
     *   int NAME_version(void);
     *   void NAME_init(miState*, void* parameters, miBoolean* instanceInit);
     *   miBoolean NAME(miColor* result, miState*, void* parameters);
     *   void NAME_exit(miState*, void* parameters);
     *   int miSetModuleHandle(void* renderer);
     */
    typedef int (*miShaderVersion)(void);
    typedef void (*miShaderInit)(miState* state, void* parameters, miBoolean* instanceInit);
    typedef miBoolean (*miVolumeShader)(miColor* result, miState* state, void* parameters);
    typedef void (*miShaderExit)(miState* state, void* parameters);
    typedef int (*miModuleHandleSetter)(void* renderer);

#ifdef __cplusplus
}
#endif

#endif
