"""The plant script package, imported by the plant engine as "Include" and
offered to plant scripts as PE.

A plant script leaves an instance of a Group subclass in "model". Before each
build the engine sets model.seed and calls model(); the result is the root
component. The user parameters of an object are the attribute names listed in
its UIparams, described by the dictionaries of UIparamsInfo ("name", "info",
"public", "variate", "range", "strmap", "texture").

Python 3; only built-in modules are imported, since the engine folder is the
interpreter's whole search path.
"""

import math

try:
    import PyPlantEngineCPP as _engine
except ImportError:  # outside the plant engine
    _engine = None


# ---- vectors and colours ----


class Vector3f:
    def __init__(self, x=0.0, y=0.0, z=0.0):
        self.x = float(x)
        self.y = float(y)
        self.z = float(z)

    def __add__(self, o):
        return Vector3f(self.x + o.x, self.y + o.y, self.z + o.z)

    def __sub__(self, o):
        return Vector3f(self.x - o.x, self.y - o.y, self.z - o.z)

    def __mul__(self, s):
        return Vector3f(self.x * s, self.y * s, self.z * s)

    __rmul__ = __mul__

    def length(self):
        return math.sqrt(self.x * self.x + self.y * self.y + self.z * self.z)

    def __repr__(self):
        return "Vector3f(%g, %g, %g)" % (self.x, self.y, self.z)


class Point2f:
    def __init__(self, x=0.0, y=0.0):
        self.x = float(x)
        self.y = float(y)

    def __add__(self, o):
        return Point2f(self.x + o.x, self.y + o.y)

    def __sub__(self, o):
        return Point2f(self.x - o.x, self.y - o.y)

    def __mul__(self, s):
        return Point2f(self.x * s, self.y * s)

    __rmul__ = __mul__

    def __repr__(self):
        return "Point2f(%g, %g)" % (self.x, self.y)


class Color3f:
    def __init__(self, r=1.0, g=1.0, b=1.0):
        self.r = float(r)
        self.g = float(g)
        self.b = float(b)

    def __str__(self):
        return "(%g, %g, %g)" % (self.r, self.g, self.b)


# ---- curves ----


def _hermite(a, b, ta, tb, u):
    u2 = u * u
    u3 = u2 * u
    return (a * (1 - 3 * u2 + 2 * u3) + b * (u2 * (3 - 2 * u))
            + ta * (u * (1 - u) * (1 - u)) - tb * (u2 * (1 - u)))


def _closed_tangents(points):
    """Tangents of the closed C2 curve through the points: the cyclic system
    Q[i-1] + 4 Q[i] + Q[i+1] = 3 (P[i+1] - P[i-1]), solved by the engine."""
    n = len(points)
    if n < 3 or _engine is None:
        return [(points[(i + 1) % n] - points[i - 1]) * 0.5 for i in range(n)]
    fields = ("x", "y", "z") if hasattr(points[0], "z") else ("x", "y")
    solved = []
    for f in fields:
        d = [3.0 * (getattr(points[(i + 1) % n], f) - getattr(points[i - 1], f))
             for i in range(n)]
        solved.append(_engine.progon3(n, [4.0] * n, [1.0] * n, [1.0] * n, d))
    return [points[0].__class__(*[solved[k][i] for k in range(len(fields))])
            for i in range(n)]


def _open_tangents(points):
    n = len(points)
    if n < 2:
        return [points[0] * 0.0] * n
    q = [points[1] - points[0]]
    for i in range(1, n - 1):
        q.append((points[i + 1] - points[i - 1]) * 0.5)
    q.append(points[n - 1] - points[n - 2])
    return q


class _Curve:
    """A Hermite curve through control points. For an open curve P holds a
    point before the first (P[0], on the line of the first two) and the
    control points; segment d joins P[d + 1] and P[d + 2] with the tangents
    Q[d] and Q[d + 1]. A closed curve's P is its control points and segment d
    joins P[d] and P[(d + 1) % numSegm()]."""

    _point = None

    def __init__(self, points, closed=False):
        self.ctrl = [self._make(p) for p in points]
        self.closed = bool(closed)
        self.rebuild()

    def _make(self, p):
        if isinstance(p, self._point):
            return self._point(*[getattr(p, f) for f in self._fields])
        return self._point(*p)

    def rebuild(self):
        pts = self.ctrl
        if self.closed:
            self.P = list(pts)
            self.Q = _closed_tangents(pts)
        else:
            if len(pts) >= 2:
                before = pts[0] - (pts[1] - pts[0])
            else:
                before = pts[0]
            self.P = [before] + list(pts)
            self.Q = _open_tangents(pts)

    def numSegm(self):
        n = len(self.ctrl)
        return n if self.closed else n - 1

    def isClosed(self):
        return self.closed

    def numPoints(self):
        return len(self.ctrl)

    def getPoint(self, i):
        return self.ctrl[i]

    def allocPoints(self, n):
        n = int(n)
        zero = self._point()
        self.ctrl = (self.ctrl + [zero] * n)[:n]

    def setPoint(self, i, *coords):
        self.ctrl[int(i)] = self._point(*coords)

    def insertPoint(self, i, *coords):
        self.ctrl.insert(int(i), self._point(*coords))

    def removePoint(self, i):
        del self.ctrl[int(i)]

    def position(self, t):
        n = self.numSegm()
        if self.closed:
            d = int(t)
            u = t - d
            a = d % n
            b = (a + 1) % n
            return _hermite(self.P[a], self.P[b], self.Q[a], self.Q[b], u)
        d = min(max(int(t), 0), n - 1)
        u = t - d
        return _hermite(self.P[d + 1], self.P[d + 2], self.Q[d], self.Q[d + 1], u)

    def evalR(self, r):
        """The point at the fraction r of the curve's parameter range."""
        return self.position(float(r) * self.numSegm())


class Spline2D(_Curve):
    """A plane curve: profiles and cross-sections."""

    _point = Point2f
    _fields = ("x", "y")

    def __str__(self):
        return "Spline2D(%d points%s)" % (len(self.ctrl), ", closed" if self.closed else "")


class Spline3D(_Curve):
    """A space curve: the path of a branch or a tape; always open."""

    _point = Vector3f
    _fields = ("x", "y", "z")

    def __init__(self, points):
        _Curve.__init__(self, points, False)

    def __str__(self):
        return "Spline3D(%d points)" % len(self.ctrl)


class Spline:
    """A function curve y = f(x) through knots P with slopes z: the radius
    and shape functions of the primitives."""

    def __init__(self, points=((0.0, 0.0), (1.0, 1.0)), periodic=False):
        self.P = [Point2f(*p) if not isinstance(p, Point2f) else Point2f(p.x, p.y)
                  for p in points]
        self.bIsPeriodic = 1 if periodic else 0
        self.rebuild()

    def rebuild(self):
        self.P.sort(key=lambda p: p.x)
        n = len(self.P)
        z = []
        for i in range(n):
            a = self.P[max(i - 1, 0)]
            b = self.P[min(i + 1, n - 1)]
            z.append((b.y - a.y) / (b.x - a.x) if b.x != a.x else 0.0)
        self.z = z

    def numPoints(self):
        return len(self.P)

    def getPoint(self, i):
        return self.P[i]

    def allocPoints(self, n):
        n = int(n)
        self.P = (self.P + [Point2f() for _ in range(n)])[:n]
        self.z = (self.z + [0.0] * n)[:n]

    def setPoint(self, i, x, y):
        self.P[int(i)] = Point2f(x, y)

    def insertPoint(self, i, x, y):
        self.P.insert(int(i), Point2f(x, y))
        self.z.insert(int(i), 0.0)

    def removePoint(self, i):
        del self.P[int(i)]
        del self.z[int(i)]

    def __call__(self, x):
        """The same cubic Hermite the engine evaluates."""
        k = self.P
        n = len(k)
        if n < 2:
            return 0.0
        i = 0
        while i < n and k[i].x < x:
            i += 1
        if i == n:
            i = n - 1
        if i > 0:
            i -= 1
        x0, y0, s0 = k[i].x, k[i].y, self.z[i]
        x1, y1, s1 = k[i + 1].x, k[i + 1].y, self.z[i + 1]
        w = x1 - x0
        if w == 0:
            return y0
        h = x - x0
        u = h / w
        m = (y1 - y0) / w
        c = s1 - 2 * m + s0
        return y0 + h * (s0 + u * (m - c - s0 + u * c))

    def __str__(self):
        return "Spline(%d points)" % len(self.P)


# ---- materials ----


class Material:
    """The look of a primitive's surface; its fields are user parameters."""

    def __init__(self, name="", color=None, transp=0.0, ambient=0.2, diffuse=0.8,
                 specular=0.0, power=10.0, colorTexture="", alphaTexture="",
                 blendTexture="", bumpTexture="", bumpAmpl=0.0):
        self.name = name
        self.color = color if color is not None else Color3f(0.5, 0.5, 0.5)
        self.transp = float(transp)
        self.ambient = float(ambient)
        self.diffuse = float(diffuse)
        self.specular = float(specular)
        self.power = float(power)
        self.bumpAmpl = float(bumpAmpl)
        self.dispAmpl = 0.0
        self.colorTexture = colorTexture
        self.alphaTexture = alphaTexture
        self.blendTexture = blendTexture
        self.bumpTexture = bumpTexture
        self.dispTexture = ""
        self.shift_u = 0.0
        self.shift_v = 0.0
        self.scale_u = 1.0
        self.scale_v = 1.0
        self.UIparams = ["color", "transp", "ambient", "diffuse", "specular", "power",
                         "colorTexture", "alphaTexture", "bumpTexture", "bumpAmpl",
                         "shift_u", "shift_v", "scale_u", "scale_v"]
        self.UIparamsInfo = {
            "color": {"name": "Color", "public": True},
            "transp": {"name": "Transparency", "range": (0.0, 1.0)},
            "ambient": {"name": "Ambient", "range": (0.0, 1.0)},
            "diffuse": {"name": "Diffuse", "range": (0.0, 1.0)},
            "specular": {"name": "Specular", "range": (0.0, 1.0)},
            "power": {"name": "Power", "range": (0.0, 100.0)},
            "colorTexture": {"name": "Color texture", "texture": True},
            "alphaTexture": {"name": "Alpha texture", "texture": True},
            "bumpTexture": {"name": "Bump texture", "texture": True},
            "bumpAmpl": {"name": "Bump amplitude"},
        }

    def __str__(self):
        return "Material(%s)" % self.name


# ---- components, joints and groups ----


class JPoint:
    """Where on its component a link sits: the path fraction s (u and v on a
    ball), dist 1 to sit on the surface, and the turns ax, ay, az (radians)."""

    def __init__(self, s=0.0, dist=0, ax=0.0, ay=0.0, az=0.0, u=0.0, v=0.0):
        self.s = float(s)
        self.dist = int(dist)
        self.ax = float(ax)
        self.ay = float(ay)
        self.az = float(az)
        self.u = float(u)
        self.v = float(v)


class Joint:
    """A place on a component where a link (a component, a group or None) is
    attached; calling it answers the joint points (JPoint objects; a plain
    number is the path fraction s)."""

    def __init__(self, link=None, points=None):
        self.link = link
        points = list(points) if points is not None else [0.0]
        self.points = [p if isinstance(p, JPoint) else JPoint(p) for p in points]
        self.comp = None

    def __call__(self):
        return self.points


class Component:
    """The base of the primitives. "joints" lists the joints; the engine sets
    "parent" and, while a component is attached, "jpoint". "norm" (0 or 1)
    turns a child's frame toward the plant's axis; "flexible" 0 keeps the
    component rigid on its parent's joint."""

    def __init__(self, material=None, geom=1, lod=1.0, scale=None, rotate=None,
                 shift=None, rot_order="XYZ", twoside=False, prim_scale=1.0,
                 twist_angle=0.0, twist_profile=None, twist_childs=0, flexible=1):
        self.joints = []
        self.material = material if material is not None else Material("default")
        self.geom = int(geom)
        self.lod = float(lod)
        self.scale = scale if scale is not None else Vector3f(1.0, 1.0, 1.0)
        self.rotate = rotate if rotate is not None else Vector3f()
        self.shift = shift if shift is not None else Vector3f()
        self.rot_order = rot_order
        self.twoside = twoside
        self.prim_scale = float(prim_scale)
        self.twist_angle = float(twist_angle)
        self.twist_profile = twist_profile
        self.twist_childs = int(twist_childs)
        self.flexible = int(flexible)
        self.norm = 0
        self.jpoint = JPoint()
        self.parent = None


def _constant(value):
    return Spline(((0.0, value), (1.0, value)))


class Branch(Component):
    """A tube swept along "path" (a Spline3D, its points times "length"):
    at the path fraction f (0 to 1 along the arc) and the angle fraction w
    the surface lies "radius" x shape(f) x the blend of profile0(w) and
    profile1(w) by bprofile(f) from the path. "mappings" lists (material,
    from, to, order) stretches of other materials. "nadir", when set, is a
    direction of the plant that the engine hands back in the branch's own
    coordinates as "locdir". geom 1 makes regular rings, 2 an adaptive mesh;
    a link on a JPoint with dist 2 is welded onto the surface."""

    def __init__(self, length=1.0, radius=0.1, path=None, shape=None, profile0=None,
                 profile1=None, bprofile=None, mappings=None, nadir=None, **kw):
        Component.__init__(self, **kw)
        self.length = float(length)
        self.radius = float(radius)
        self.path = path if path is not None else Spline3D([(0, 0, 0), (1, 0, 0)])
        self.shape = shape if shape is not None else Spline(((0.0, 1.0), (1.0, 0.2)))
        self.profile0 = profile0 if profile0 is not None else _constant(1.0)
        self.profile1 = profile1 if profile1 is not None else _constant(1.0)
        self.bprofile = bprofile if bprofile is not None else _constant(0.0)
        self.mappings = list(mappings) if mappings is not None else []
        self.nadir = nadir
        self.locdir = Vector3f()


class Tape(Component):
    """A surface swept along "path" (a Spline3D, its points times "length")
    whose cross-section is a plane curve (a Spline2D, open or closed) scaled
    by "radius" x shape(f): profile0 at the start, profile1 at the end and
    "profiles", a list of (path fraction, Spline2D), in between, blended
    with a smooth step. Two straight profiles make a flat ribbon. The
    profile's x runs along B = N x T, its y along the path's side N."""

    def __init__(self, length=1.0, radius=0.1, path=None, shape=None, profile0=None,
                 profile1=None, profiles=None, mappings=None, nadir=None, **kw):
        Component.__init__(self, **kw)
        self.length = float(length)
        self.radius = float(radius)
        self.path = path if path is not None else Spline3D([(0, 0, 0), (1, 0, 0)])
        self.shape = shape if shape is not None else _constant(1.0)
        self.profile0 = profile0 if profile0 is not None else Spline2D([(-1, 0), (1, 0)])
        self.profile1 = profile1 if profile1 is not None else Spline2D([(-1, 0), (1, 0)])
        self.profiles = list(profiles) if profiles is not None else []
        self.mappings = list(mappings) if mappings is not None else []
        self.nadir = nadir
        self.locdir = Vector3f()


class HermLeaf(Component):
    """A curved leaf blade: three Hermite curves from the base to "end"
    (times "size"), the left, middle and right edge, each shaped by its pair
    of tangents (tl0/tl1, tm0/tm1, tr0/tr1)."""

    def __init__(self, end=None, size=1.0, tl0=None, tl1=None, tm0=None, tm1=None,
                 tr0=None, tr1=None, **kw):
        Component.__init__(self, **kw)
        self.end = end if end is not None else Vector3f(1.0, 0.0, 0.0)
        self.size = float(size)
        self.tl0 = tl0 if tl0 is not None else Vector3f(0.5, 0.6, 0.0)
        self.tl1 = tl1 if tl1 is not None else Vector3f(0.5, -0.6, 0.0)
        self.tm0 = tm0 if tm0 is not None else Vector3f(1.0, 0.0, 0.1)
        self.tm1 = tm1 if tm1 is not None else Vector3f(1.0, 0.0, -0.1)
        self.tr0 = tr0 if tr0 is not None else Vector3f(0.5, -0.6, 0.0)
        self.tr1 = tr1 if tr1 is not None else Vector3f(0.5, 0.6, 0.0)


class SimpLeaf(Component):
    """A quad leaf of "length" and twice "width" across, folded along its
    midrib by "angle" (radians; 0 is flat)."""

    def __init__(self, length=1.0, width=0.3, angle=0.0, **kw):
        Component.__init__(self, **kw)
        self.length = float(length)
        self.width = float(width)
        self.angle = float(angle)


class Needle(Component):
    """A fan of triangles from a ring of "radius" to a tip at "length"."""

    def __init__(self, length=0.1, radius=0.005, **kw):
        Component.__init__(self, **kw)
        self.length = float(length)
        self.radius = float(radius)


class Revo(Component):
    """A surface of revolution about the x axis: "shape" (a Spline or any
    function of the path fraction) times "radius" along "length"."""

    def __init__(self, length=1.0, radius=0.1, shape=None, **kw):
        Component.__init__(self, **kw)
        self.length = float(length)
        self.radius = float(radius)
        self.shape = shape if shape is not None else Spline(((0.0, 1.0), (1.0, 0.0)))


class GenRevo(Component):
    """A surface of revolution of a plane profile (x along, y out), spaced
    evenly along the profile's arc length."""

    def __init__(self, length=1.0, radius=0.1, shape=None, **kw):
        Component.__init__(self, **kw)
        self.length = float(length)
        self.radius = float(radius)
        self.shape = shape if shape is not None else Spline2D([(0, 1), (1, 0)])


class Disc(Component):
    """Draws nothing: places its links on a circle about the x axis."""

    def __init__(self, radius=1.0, **kw):
        Component.__init__(self, **kw)
        self.radius = float(radius)


class Ball(Component):
    """Draws nothing: places its links on a sphere."""

    def __init__(self, radius=1.0, **kw):
        Component.__init__(self, **kw)
        self.radius = float(radius)


class SimpCyl(Component):
    def __init__(self, radius=0.1, length=1.0, **kw):
        Component.__init__(self, **kw)
        self.radius = float(radius)
        self.length = float(length)


class Group:
    """A model or a part of one: its user parameters are the attributes named
    in UIparams; calling it answers the primitive component it stands for."""

    def __init__(self):
        self.UIparams = []
        self.UIparamsInfo = {}
        self.seed = 1

    def __call__(self):
        raise NotImplementedError("a plant group answers its component")


# ---- engine calls ----


def insertPart(model, key):
    """Binds the stored parameters of the inserted part `key` to `model`."""
    if _engine is not None:
        _engine.initParams(key, model)


def random(n, a, b):
    """n uniform numbers in [a, b) from the plant's random generator."""
    return _engine.random(n, a, b)


def seed(s):
    """Restarts the plant's random generator."""
    _engine.seed(s)


def distrib(n, f, seed):
    """n numbers in [0, 1] distributed after |f|; seed < 0 spreads them evenly."""
    return _engine.distrib(n, f, seed)
