#!/usr/bin/env python3
"""Writes the model descriptions of the five towns and the stage areas into data-src/models.

Every model is a few triangles: floors are squares at a height of their own, the other static
models are one upright triangle, so that the data set stays small while every name the towns and
stages look up exists and the collision meshes give heights a test can check. Hit meshes are
authored where they stand in the stage, since a static model's collision mesh is only translated.

Run from the repository root: python3 tools/stagemodels/make_stage_models.py
"""
import os
import sys

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "data-src", "models")
WALL_ATTR = 2  # attribute bit 1; the surface-class bits stay clear


class Model:
    def __init__(self, name, comment):
        self.name = name
        self.comment = comment
        self.lines = []
        self.seen = set()

    def add(self, *lines):
        self.lines.extend(lines)

    def point(self, name, x, y, z):
        if name not in self.seen:
            self.seen.add(name)
            self.add("point %s %g %g %g" % (name, x, y, z))

    def placement(self, name, x, y, z, az):
        if name not in self.seen:
            self.seen.add(name)
            self.add("placement %s %g %g %g 0 0 %g" % (name, x, y, z, az))

    def floor(self, name, cx, cy, height, half=500):
        """A square floor of 2 * half around (cx, cy) at `height`."""
        x0, x1, y0, y1 = cx - half, cx + half, cy - half, cy + half
        self.add("model %s meshes 1" % name,
                 "hitmesh HIT_%s target %s" % (name[4:], name),
                 "group %d" % WALL_ATTR,
                 "tri %g %g %g %g %g %g %g %g %g" % (x0, y0, height, x1, y0, height, x1, y1, height),
                 "tri %g %g %g %g %g %g %g %g %g" % (x0, y0, height, x1, y1, height, x0, y1, height),
                 "endmesh")

    def wall(self, name, cx, cy, base=0, size=200):
        """One upright triangle standing at (cx, cy)."""
        self.add("model %s meshes 1" % name,
                 "hitmesh HIT_%s target %s" % (name[4:], name),
                 "group %d" % WALL_ATTR,
                 "tri %g %g %g %g %g %g %g %g %g" % (cx - size, cy, base, cx + size, cy, base, cx, cy, base + size),
                 "endmesh")

    def plain(self, name):
        self.add("model %s meshes 1" % name)

    def anim(self, name, obj, frames=60, model=None, end="loop", move=100):
        """An animation of one object that moves `move` units along x over its frames."""
        if obj not in self.seen:
            self.seen.add(obj)
            self.add("object %s%s" % (obj, " model " + model if model else ""))
        self.add("animation %s frames %d" % (name, frames),
                 "keys object %s" % obj,
                 "translation key 0 0 0 0 key %d %g 0 0" % (frames - 1, move),
                 "endkeys",
                 "frame %d" % (frames - 1),
                 end,
                 "endanim")

    def clump(self, name, obj, model=None):
        if obj not in self.seen:
            self.seen.add(obj)
            self.add("object %s%s" % (obj, " model " + model if model else ""))
        self.add("clump %s children %s" % (name, obj))

    def write(self):
        path = os.path.join(OUT, "stage_%s.txt" % self.name)
        with open(path, "w") as f:
            f.write("; %s\n; Written by tools/stagemodels/make_stage_models.py; edit the script, not this file.\n"
                    % self.comment)
            f.write('file "%s"\nsubfile "_%s"\n' % (self.name, self.name.upper()))
            f.write("\n".join(self.lines))
            f.write("\nend\n")
        return path


def grid(i, spacing=2000, per_row=4):
    """The centre of floor i on a grid, so that floors never overlap."""
    return ((i % per_row) * spacing - spacing, (i // per_row) * spacing - spacing)


def town01():
    m = Model("town01", "Town 0: seven floors, their buildings and far versions, flags and ships.")
    floors = list(range(1, 8)) + list(range(29, 33))
    for n, k in enumerate(floors):
        x, y = grid(n)
        m.point("DMY_floor_%02dpos" % k, x, y, 0)
        if k <= 7:
            m.floor("MDL_floor_%02d" % k, x, y, 10 * k)
    for k in floors:
        x, y = grid(floors.index(k))
        m.wall("MDL_obj_%02d" % k, x + 300, y)
        m.wall("MDL_obj2_%02d" % k, x - 300, y)
    m.plain("MDL_obj_05lod")
    m.plain("MDL_obj_02lod")
    m.plain("MDL_sr1tow01")
    for i in (1, 2, 3):
        m.clump("CMP_sr1sim%d_00" % i, "OBJ_sr1sim%d" % i)
        m.anim("ANM_sr1sim%d_a" % i, "OBJ_sr1sim%d" % i)
    m.anim("ANM_sr1fla1_a", "OBJ_sr1fla1")
    for i in range(1, 7):
        m.placement("DMY_sr1fla1_%02dpos" % i, 100 * i, -3000, 0, 30 * i)
    m.anim("ANM_sr1shi1_a", "OBJ_sr1shi1")
    m.placement("DMY_sr1shi01", 4000, 4000, 0, 90)
    m.placement("DMY_sr1shi02", -4000, 4000, 0, 180)
    return m


def shops(m, prefix, y):
    for n, shop in enumerate(("wep", "mag", "fai", "ite", "sav")):
        m.point("DMY_%s%s1pos" % (prefix, shop), 1000 * n - 2000, y, 0)
        m.wall("MDL_%s%s1" % (prefix, shop), 1000 * n - 2000, y)


def town02():
    m = Model("town02", "Town 1: five floors, shops, windmills and a balloon.")
    for k in range(1, 6):
        x, y = grid(k - 1)
        m.point("DMY_floor_%02dpos" % k, x, y, 0)
        m.floor("MDL_floor_%02d" % k, x, y, 10 * k)
        m.wall("MDL_obj_%02d" % k, x + 300, y)
        m.wall("MDL_obj2_%02d" % k, x - 300, y)
    shops(m, "sr2", 6000)
    for w in (1, 2):
        m.anim("ANM_sr2win%da" % w, "OBJ_sr2win%d" % w)
        for i in range(1, 5):
            m.placement("DMY_sr2win%d_%dpos" % (w, i), 500 * i, 3000 * w, 0, 45 * i)
    m.clump("CMP_sr2bal1", "OBJ_sr2bal1")
    m.anim("ANM_sr2bal1a", "OBJ_sr2bal1")
    return m


def town03():
    m = Model("town03", "Town 2: four floors with their upper levels, shops, arches and rays.")
    for k in range(1, 5):
        x, y = grid(k - 1)
        m.point("DMY_sr3flo1_%dpos" % k, x, y, 0)
        m.floor("MDL_sr3flo1_%d" % k, x, y, 10 * k)
        # The second level stands beside the first, on the same record.
        m.floor("MDL_sr3flo2_%d" % k, x, y + 1000, 10 * k + 5, half=400)
    shops(m, "sr3", 6000)
    for k in range(1, 5):
        m.point("DMY_sr3oba1_%dpos" % k, 800 * k, -5000, 0)
        m.wall("MDL_sr3oba1_%d" % k, 800 * k, -5000)
        m.wall("MDL_sr3oba2_%d" % k, 800 * k, -5200)
    m.point("DMY_sr3obj1_1pos", -5000, 0, 0)
    m.point("DMY_sr3obj1_2pos", -5000, 1000, 0)
    m.wall("MDL_sr3obj1_1", -5000, 0)
    m.wall("MDL_sr3obj1_2", -5000, 1000)
    m.wall("MDL_sr3obj2_2", -5000, 1200)
    for r in (1, 2):
        for i in range(1, 6):
            m.plain("MDL_sr3ray%d_%d" % (r, i))
    return m


def town04():
    m = Model("town04", "Town 3: three floors, houses, shops, hedges and a tree.")
    for k in range(1, 4):
        x, y = grid(k - 1)
        m.point("DMY_sr4flo%dpos" % k, x, y, 0)
        m.floor("MDL_sr4flo%d" % k, x, y, 10 * k)
        m.point("DMY_sr4obj1_%dpos" % k, x + 300, y, 0)
        m.wall("MDL_sr4obj1_%d" % k, x + 300, y)
        m.point("DMY_sr4obj2_%dpos" % k, x - 300, y, 0)
        m.wall("MDL_sr4obj2_%d" % k, x - 300, y)
    shops(m, "sr4", 6000)
    m.anim("ANM_sr4tre1a", "OBJ_sr4tre1")
    return m


def town05():
    m = Model("town05", "Town 4: one floor, three buildings and three arches.")
    m.point("DMY_sr5flo1pos", 0, 0, 0)
    m.floor("MDL_sr5flo1", 0, 0, 10)
    for k in range(1, 4):
        m.point("DMY_sr5obj%dpos" % k, 300 * k, 200, 0)
        m.wall("MDL_sr5obj%d" % k, 300 * k, 200)
        m.point("DMY_sr5oba%dpos" % k, -300 * k, -200, 0)
        m.wall("MDL_sr5oba%d" % k, -300 * k, -200)
    return m


def se1_1():
    m = Model("se1_1", "Area 17: a floor, five pillars, a far wall and one moving object.")
    m.point("DMY_se1_1fl1pos", 0, 0, 0)
    m.floor("MDL_se1_1fl1", 0, 0, 20, half=3000)
    for i in range(1, 6):
        m.point("DMY_se1_1o_%dpos" % i, 500 * i - 1500, 1000, 0)
        m.wall("MDL_se1_1o_%d" % i, 500 * i - 1500, 1000, base=20)
    m.point("DMY_se11obj2pos", 0, 2500, 0)
    m.wall("MDL_se11obj2", 0, 2500, base=20)
    m.anim("ANM_se1_1obj1a", "OBJ_se1_1obj1")
    return m


def se1_2():
    m = Model("se1_2", "Area 16: the two rooms, each with its own floor.")
    m.floor("MDL_se1_2fl1_1", 0, 0, 30, half=3000)
    m.wall("MDL_se1_2ob1_1", 0, 1000, base=30)
    m.wall("MDL_se1_2mou1", 1000, 1000, base=30)
    m.wall("MDL_se1_2ob2_1", -1000, 1000, base=30)
    m.floor("MDL_se1_2fl1_2", 0, 0, 40, half=3000)
    for n, name in enumerate(("MDL_se1_2ob1_2", "MDL_se1_2ob1_3", "MDL_se1_2do2_1", "MDL_se1_2do2_2")):
        m.wall(name, 500 * n - 1000, -1000, base=40)
    m.point("DMY_marker04_2", 0, 2000, 40)
    m.wall("MDL_se1_2ob1_4", 0, 2000, base=40)
    m.wall("MDL_se1_2ob1_5", 200, 2000, base=40)
    m.anim("ANM_se1_2la1a", "OBJ_se1_2la1")
    return m


def se2_1():
    m = Model("se2_1", "Area 18: a floor and a barrier.")
    m.floor("MDL_se2_1fl1", 0, 0, 50, half=3000)
    m.wall("MDL_se2_1ba1", 0, 2000, base=50)
    return m


MULTI_SETS = [("se1_5", 1), ("se2_3", 2), ("se2_4", 3), ("se3_2", 4), ("se3_4", 5), ("se4_3", 6), ("se4_5", 7),
              ("se4_7", 8)]


def multi(name, area):
    m = Model(name, "A multi stage (area %d): five floors, a centre piece and three bobbing props." % area)
    a, b = name[2], name[4]
    for k in range(5):
        x, y = grid(k, spacing=1500)
        m.floor("MDL_se%s_%sfl%d" % (a, b, k), x, y, 100 + 10 * k + area, half=600)
    m.plain("MDL_se%s_%sob0" % (a, b))
    for k in range(1, 4):
        m.wall("MDL_se%s_%sob%d" % (a, b, k), 400 * k, -2000)
    m.placement("DMY_center01", 100 * area, -200, 5, 90)
    return m


def se4_8():
    m = Model("se4_8", "Area 8's extra: a background animation and a clump.")
    m.anim("ANM_se4_8bac1a", "OBJ_se4_8bac1")
    m.clump("CMP_se4_8f01", "OBJ_se4_8f01")
    return m


def se1_6():
    m = Model("se1_6", "Areas 9-12: a floor, the platform, three driver animations and six marker clumps.")
    m.floor("MDL_se1_6flo1", 0, 0, 0, half=8000)
    # The platform: its floor is authored around its node, which the stage moves.
    m.floor("MDL_se1_6ob1", 0, 0, 300, half=400)
    m.anim("ANM_se1_6ob1a", "OBJ_se1_6ob1", frames=30, model="MDL_se1_6ob1", move=0)
    m.anim("ANM_se2_4_1_c", "OBJ_dummy2_4", frames=480, end="stop", move=4790)
    m.anim("ANM_se3_3_1_c", "OBJ_dummy3_3", frames=900, end="stop", move=8990)
    m.anim("ANM_se4_4_1_c", "OBJ_dummy4_4", frames=2400, end="stop", move=23990)
    m.point("DMY_marker01", 10, 20, 30)
    m.plain("MDL_se1_6ro")
    for i in range(1, 7):
        m.clump("CMP_se1_6ro%d" % i, "OBJ_se1_6ro%d" % i, model="MDL_se1_6ro")
    return m


def se4_9():
    m = Model("se4_9", "Area 12's extra: three hit clumps and one animation with a collision mesh.")
    for i in range(1, 4):
        m.wall("MDL_hit%02d" % i, 0, 0, size=300)
        m.clump("CMP_hit%02d" % i, "OBJ_hit%02d" % i, model="MDL_hit%02d" % i)
    m.floor("MDL_se4_7_1", 0, 0, 500, half=300)
    m.anim("ANM_se4_7_1a", "OBJ_se4_7_1", frames=60, model="MDL_se4_7_1", move=0)
    return m


def main():
    models = [town01(), town02(), town03(), town04(), town05(), se1_1(), se1_2(), se2_1()]
    models += [multi(n, a) for n, a in MULTI_SETS] + [se4_8(), se1_6(), se4_9()]
    for m in models:
        print(os.path.relpath(m.write()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
