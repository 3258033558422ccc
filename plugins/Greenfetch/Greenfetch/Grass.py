# A tuft of grass blades: flat tapes narrowing to their tips, fanned out
# around the centre.


class Grass(PE.Group):
    def __init__(self):
        PE.Group.__init__(self)
        self.blades = 12
        self.height = 0.4
        self.spread = 0.3
        self.kind = 1.0
        self.material = PE.Material("Blade", color=PE.Color3f(0.3, 0.55, 0.2))
        self.UIparams = ["blades", "height", "spread", "kind", "material"]
        self.UIparamsInfo = {
            "blades": {"name": "Blades", "range": (1, 50)},
            "height": {"name": "Height", "range": (0.05, 2.0), "variate": True},
            "spread": {"name": "Spread", "range": (0.0, 1.0), "variate": True},
            "kind": {"name": "Kind", "strmap": {"meadow": 1.0, "dry": 2.0}},
            "material": {"name": "Blade material"},
        }

    def __call__(self):
        root = PE.SimpCyl(0.01, 0.01, material=self.material)
        count = int(self.blades)
        turns = PE.distrib(count, lambda x: 1.0, -1)
        lean = 0.5 * math.pi * (1.0 - self.spread)
        blade = PE.Tape(self.height, 0.006, shape=PE.Spline(((0.0, 1.0), (1.0, 0.1))),
                        geom=2, lod=0.3, material=self.material, twoside=True)
        points = [PE.JPoint(1.0, ax=2.0 * math.pi * t, az=lean) for t in turns]
        root.joints.append(PE.Joint(blade, points))
        return root


model = Grass()
