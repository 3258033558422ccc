# The fixture plant of the build tests: a revolved trunk carrying discs of
# cylinders, with balls of short cylinders at their ends. Where the discs
# sit and how the cylinders lean comes from the plant's random generator,
# so another generation seed gives another plant.


class Fixture(PE.Group):
    def __init__(self):
        PE.Group.__init__(self)
        self.height = 3.0
        self.whorls = 3
        self.UIparams = ["height", "whorls"]
        self.UIparamsInfo = {"height": {"name": "Height", "range": (1.0, 5.0)}}

    def __call__(self):
        bark = PE.Material("Bark", color=PE.Color3f(0.4, 0.3, 0.2))
        leaf = PE.Material("Leaf", color=PE.Color3f(0.2, 0.6, 0.2))
        trunk = PE.Revo(self.height, 0.2, PE.Spline(((0.0, 1.0), (1.0, 0.3))), lod=0.3,
                        material=bark)
        tip = PE.Ball(0.1, material=leaf)
        tip.joints.append(PE.Joint(PE.SimpCyl(0.02, 0.2, lod=0.0, material=leaf),
                                   [PE.JPoint(u=u, v=v) for u, v in ((0, 0.5), (0.5, 0.5), (0, 1))]))
        count = int(self.whorls)
        places = PE.random(count, 0.3, 0.9)
        leans = PE.random(count, 0.2, 0.8)
        for s, lean in zip(places, leans):
            disc = PE.Disc(0.25, material=bark, flexible=0)
            twig = PE.SimpCyl(0.03, 0.8, lod=0.2, material=bark)
            twig.joints.append(PE.Joint(tip, [1.0]))
            disc.joints.append(PE.Joint(twig, [PE.JPoint(k / 4.0, az=lean) for k in range(4)]))
            trunk.joints.append(PE.Joint(disc, [PE.JPoint(s)]))
        return trunk


model = Fixture()
