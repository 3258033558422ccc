

# Parameters for the pages of the fixture plant: a group of bark numbers
# (one of them not public) and a leaf group whose colour hides its numbers.
class Bark:
    def __init__(self):
        self.thick = 0.5
        self.rough = 2.0
        self.hidden = 3.0
        self.UIparams = ['thick', 'rough', 'hidden']
        self.UIparamsInfo = {'thick': {'public': True, 'name': 'Thickness'},
                             'rough': {'public': True}}


class Leaf:
    def __init__(self):
        self.size = 1.0
        self.width = 0.5
        self.tint = PE.Color3f(0.2, 0.6, 0.2)
        self.UIparams = ['size', 'width', 'tint']
        self.UIparamsInfo = {'size': {'public': True}, 'width': {'public': True}}


model.bark = Bark()
model.leaf = Leaf()
model.UIparams = ['height', 'whorls', 'bark', 'leaf']
model.UIparamsInfo = {'height': {'name': 'Height', 'range': (1.0, 5.0), 'public': True},
                      'whorls': {'public': True}}
