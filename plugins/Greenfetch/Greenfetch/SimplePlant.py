# A stem with leaves along it: a branch whose shape is the radius curve and
# folded simple leaves. Names defined at the top of a plant script
# are seen by the top-level code only, so the parts are made here and handed
# to the model.


class SimplePlant(PE.Group):
    def __init__(self, leaf):
        PE.Group.__init__(self)
        self.height = 1.5
        self.leaves = 6
        self.bend = 0.2
        self.stemColor = PE.Color3f(0.35, 0.5, 0.2)
        self.radius = PE.Spline(((0.0, 0.04), (1.0, 0.01)))
        self.leaf = leaf
        self.UIparams = ["height", "leaves", "bend", "stemColor", "radius", "leaf"]
        self.UIparamsInfo = {
            "height": {"name": "Height", "info": "Height of the stem", "range": (0.2, 5.0),
                       "variate": True, "public": True},
            "leaves": {"name": "Leaves", "range": (0, 20)},
            "bend": {"name": "Bend", "range": (0.0, 1.0), "variate": True},
            "stemColor": {"name": "Stem color"},
            "radius": {"name": "Radius"},
            "leaf": {"name": "Leaf"},
        }

    def __call__(self):
        stem = PE.Branch(self.height, 1.0, shape=self.radius, geom=2, lod=0.5,
                         rotate=PE.Vector3f(0.0, 0.0, self.bend),
                         material=PE.Material("Stem", color=self.stemColor))
        count = int(self.leaves)
        places = PE.distrib(count, lambda x: 1.0 - 0.5 * x, int(self.seed))
        turns = PE.random(count, 0.0, 2.0 * math.pi)
        points = [PE.JPoint(t, ax=a, az=0.8) for t, a in zip(places, turns)]
        stem.joints.append(PE.Joint(self.leaf, points))
        return stem


class Leaf(PE.Group):
    def __init__(self):
        PE.Group.__init__(self)
        self.length = 0.3
        self.width = 0.1
        self.material = PE.Material("Leaf", color=PE.Color3f(0.2, 0.6, 0.15))
        self.UIparams = ["length", "width", "material"]
        self.UIparamsInfo = {
            "length": {"name": "Length", "range": (0.01, 2.0), "variate": True},
            "width": {"name": "Width", "range": (0.01, 1.0)},
            "material": {"name": "Leaf material"},
        }

    def __call__(self):
        return PE.SimpLeaf(self.length, self.width * 0.5, 0.3, material=self.material,
                           twoside=True)


model = SimplePlant(Leaf())
