# A tuft of grass blades: tapes fanned out around the centre.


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
        for t in turns:
            a = 2.0 * math.pi * t
            lean = self.spread * self.height
            path = PE.Spline3D([(0, 0, 0),
                                (0.5 * lean * math.cos(a), 0.6 * self.height,
                                 0.5 * lean * math.sin(a)),
                                (lean * math.cos(a), self.height, lean * math.sin(a))])
            blade = PE.Tape(path, material=self.material)
            root.joints.append(PE.Joint(blade, [1.0]))
        return root


model = Grass()
