# A tree of all ten primitives: a trunk branch whose children branch again
# down to "levels", welded onto their parents (dist 2), leaves at the
# outermost level (Hermite blades, folded simple leaves and needles in turn)
# and a tape ribbon hanging from the trunk; at its foot a ball carries a disc
# of cylinder roots, a revolved flare and a profiled stone. Where the
# branches sit and how they turn comes from the plant's random generator, so
# another generation seed gives another tree.


class Tree(PE.Group):
    def __init__(self):
        PE.Group.__init__(self)
        self.levels = 3
        self.height = 4.0
        self.radius = 0.15
        self.branches = 4
        self.leaves = 6
        self.lod = 1.0
        self.geom = 2
        self.bark = PE.Material("Bark", color=PE.Color3f(0.4, 0.3, 0.2))
        self.foliage = PE.Material("Leaf", color=PE.Color3f(0.2, 0.55, 0.15))
        self.UIparams = ["levels", "height", "radius", "branches", "leaves", "lod", "geom",
                         "bark", "foliage"]
        self.UIparamsInfo = {
            "levels": {"name": "Levels", "range": (1, 4)},
            "height": {"name": "Height", "range": (0.5, 20.0), "variate": True, "public": True},
            "radius": {"name": "Trunk radius", "range": (0.01, 1.0), "variate": True},
            "branches": {"name": "Branches", "range": (1, 8)},
            "leaves": {"name": "Leaves", "range": (0, 20)},
            "lod": {"name": "Detail", "range": (0.0, 1.0)},
            "geom": {"name": "Mesh", "strmap": {"rings": 1, "adaptive": 2}},
            "bark": {"name": "Bark"},
            "foliage": {"name": "Leaves"},
        }

    def leaf(self, kind, size):
        if kind == 0:
            return PE.HermLeaf(PE.Vector3f(1.0, 0.0, 0.0), size, material=self.foliage,
                               twoside=True)
        if kind == 1:
            return PE.SimpLeaf(size, size * 0.3, 0.4, material=self.foliage, twoside=True)
        return PE.Needle(size, size * 0.05, lod=self.lod, material=self.foliage)

    def branch(self, level, length, radius):
        bend = PE.random(2, -0.12, 0.12)
        path = PE.Spline3D([(0.0, 0.0, 0.0), (0.5, bend[0], bend[1] * 0.5),
                            (1.0, bend[1], bend[0])])
        stem = PE.Branch(length, radius, path, shape=PE.Spline(((0.0, 1.0), (1.0, 0.35))),
                         geom=int(self.geom), lod=self.lod, material=self.bark)
        if level < int(self.levels):
            count = int(self.branches)
            places = PE.random(count, 0.3, 0.95)
            turns = PE.random(count, 0.0, 2.0 * math.pi)
            for s, turn in zip(places, turns):
                child = self.branch(level + 1, length * 0.45, radius * 0.4)
                stem.joints.append(PE.Joint(child, [PE.JPoint(s, 2, turn, 0.9)]))
        else:
            count = int(self.leaves)
            places = PE.random(count, 0.2, 1.0)
            points = [PE.JPoint(s, 1, 2.0 * math.pi * k / max(count, 1), 1.0)
                      for k, s in enumerate(places)]
            stem.joints.append(PE.Joint(self.leaf(level % 3, length * 0.4), points))
        return stem

    def __call__(self):
        trunk = self.branch(1, self.height, self.radius)
        ribbon = PE.Tape(self.height * 0.3, self.radius * 0.8,
                         PE.Spline3D([(0.0, 0.0, 0.0), (0.5, -0.2, 0.1), (1.0, -0.6, 0.0)]),
                         profile1=PE.Spline2D([(-1.0, 0.0), (0.0, 0.4), (1.0, 0.0)]),
                         geom=int(self.geom), lod=self.lod, material=self.foliage)
        trunk.joints.append(PE.Joint(ribbon, [PE.JPoint(0.6, 1, 0.0, 1.2)]))

        foot = PE.Ball(0.0, material=self.bark)
        foot.joints.append(PE.Joint(trunk, [PE.JPoint(u=0.0, v=0.0)]))
        flare = PE.Revo(self.height * 0.05, self.radius * 1.6,
                        PE.Spline(((0.0, 1.0), (1.0, 0.6))), lod=self.lod, material=self.bark)
        foot.joints.append(PE.Joint(flare, [PE.JPoint(u=0.0, v=0.0)]))
        roots = PE.Disc(self.radius, material=self.bark)
        roots.joints.append(PE.Joint(
            PE.SimpCyl(self.radius * 0.3, self.radius * 4.0, lod=self.lod, material=self.bark),
            [PE.JPoint(k / 5.0, az=-1.2) for k in range(5)]))
        foot.joints.append(PE.Joint(roots, [PE.JPoint(u=0.0, v=0.0)]))
        stone = PE.GenRevo(self.radius * 1.5, self.radius * 2.0,
                           PE.Spline2D([(0.0, 1.0), (0.5, 0.8), (1.0, 0.0)]), lod=self.lod,
                           material=self.bark)
        foot.joints.append(PE.Joint(stone, [PE.JPoint(u=0.25, v=0.5)]))
        return foot


model = Tree()
