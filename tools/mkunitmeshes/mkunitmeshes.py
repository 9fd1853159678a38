#!/usr/bin/env python3
"""Prints the object meshes of the units and miniatures built of boxes: the catapult a city
raises, and the strategy map's miniatures of a troop and of a ship. Their entities go into
data/resources/data/units.xnt between the markers this prints, where a run replaces them:

    tools/mkunitmeshes/mkunitmeshes.py data/resources/data/units.xnt

A unit's mesh stands on the one bone of "footbones" and is drawn at 0.075 of its size, so it is
made 40/3 times the size it stands in the world; it reads its unit's skin, band by band (each box
names the rectangle of the skin its faces read). A miniature is made at the size it stands on the
map and reads the props texture, which its faction's colour tints.
"""

import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "mkwallmeshes"))
from mkwallmeshes import centred, number  # noqa: E402

BEGIN = "<!-- mkunitmeshes: begin -->"
END = "<!-- mkunitmeshes: end -->"

# The world's size of a unit's mesh unit.
UNIT = 40.0 / 3.0

# Bands of the trireme's skin (tools/mkguiart), as (u0, u1, v0, v1): its tarred planks, its
# bronze, its pale wood, and its sail, clear, where the faction's colour shows. The skin's top-left
# quarter is the faces' sheet, which the unit shader reads there instead.
TAR = (0.3, 1.0, 0.3, 0.55)
BRONZE = (0.3, 1.0, 0.56, 0.64)
WOOD = (0.3, 1.0, 0.66, 0.79)
COLOURS = (0.3, 1.0, 0.82, 1.0)


def join(values):
    return ", ".join(number(v) for v in values)


def entity(name, comment, parts, unit_mesh):
    """parts: (boxes, skin rectangle) pairs; a unit's mesh has its one bone's indices and no texture
    of its own, a miniature the props texture."""
    positions, normals, texcoords, indices = [], [], [], []
    count = 0
    for boxes, (u0, u1, v0, v1) in parts:
        for corners, normal in [face for b in boxes for face in b]:
            base = 4 * count
            indices += [base, base + 2, base + 1, base, base + 3, base + 2]
            for corner in corners:
                positions += [c * UNIT for c in corner] if unit_mesh else corner
                normals += normal
            texcoords += [u0, v1, u1, v1, u1, v0, u0, v0]
            count += 1
    lines = ["<!-- %s -->" % comment, "<entity>", "\t<class>objectmesh</class>", "\t<type>%s</type>" % name]
    if not unit_mesh:
        lines.append("\t<textureparam type=\"stringlist\">TexClr, resources\\images\\UV\\props.dds</textureparam>")
    lines += [
        "\t<numfaces>%d</numfaces>" % (2 * count),
        "\t<numvertices>%d</numvertices>" % (4 * count),
        "\t<indices type=\"short\" numvals=\"%d\">%s</indices>" % (len(indices), join(indices)),
        "\t<vertexmap name=\"position\" usage=\"position\" dimensions=\"3\" type=\"float\" numvals=\"%d\">%s</vertexmap>"
        % (len(positions), join(positions)),
        "\t<vertexmap name=\"normal\" usage=\"normal\" dimensions=\"3\" type=\"float\" numvals=\"%d\">%s</vertexmap>"
        % (len(normals), join(normals)),
        "\t<vertexmap name=\"texcoord\" usage=\"texcoord\" dimensions=\"2\" type=\"float\" numvals=\"%d\">%s</vertexmap>"
        % (len(texcoords), join(texcoords)),
    ]
    if unit_mesh:
        lines.append("\t<vertexmap name=\"blendindices\" usage=\"blendindices\" dimensions=\"1\" type=\"float\" "
                     "numvals=\"%d\">%s</vertexmap>" % (4 * count, join([0] * (4 * count))))
    lines.append("</entity>")
    return "\n".join(lines)


def catapult():
    # In the world's units, z ahead: 0.9 wide over its wheels, 1.8 long, its frame's top 1.25 up.
    # The bed on four wheels, two posts and the beam the arm strikes, the arm lying back from the
    # beam to its bronze cup, and boards along the bed in its faction's colour.
    wheels = [centred(0.1, 0, 0.5, 0.5, x, z) for x in (-0.4, 0.4) for z in (-0.55, 0.55)]
    return [
        ([centred(0.7, 0.2, 0.35, 1.8)], WOOD),
        (wheels, TAR),
        ([centred(0.1, 0.35, 1.25, 0.12, x, 0.15) for x in (-0.3, 0.3)] + [centred(0.7, 1.1, 1.25, 0.14, 0, 0.15)], WOOD),
        ([centred(0.12, 0.4, 0.55, 1.2, 0, -0.35)], WOOD),
        ([centred(0.3, 0.55, 0.75, 0.3, 0, -0.9)], BRONZE),
        ([centred(0.05, 0.2, 0.5, 1.6, x) for x in (-0.36, 0.36)], COLOURS),
    ]


def troop_miniature():
    # A block of men six wide and two deep on a base, and their standard: 2.4 by 1.2, 1.6 high.
    men = [centred(0.3, 0.2, 1.0, 0.3, x, z) for x in (-1.0, -0.6, -0.2, 0.2, 0.6, 1.0) for z in (-0.3, 0.3)]
    return [([centred(2.6, 0, 0.2, 1.3)] + men + [centred(0.1, 0.2, 1.6, 0.1, 0, -0.5), centred(0.6, 1.2, 1.6, 0.05, 0.3, -0.5)],
             (0, 1, 0, 1))]


def ship_miniature():
    # A hull 3.2 long along z, its mast and its sail.
    return [([centred(1.0, 0, 0.5, 3.2), centred(0.6, 0.5, 0.8, 1.0, 0, -1.1), centred(0.1, 0.5, 2.0, 0.1),
              centred(1.4, 1.0, 1.9, 0.06, 0, 0.05)], (0, 1, 0, 1))]


def meshes():
    return [
        entity("catapultmesh", "A catapult: a bed on four wheels, two posts and a beam, the arm and its bronze cup, "
               "and boards in its faction's colour, on one bone.", catapult(), True),
        entity("troopminiature", "A troop on the strategy map: men in two ranks and their standard.",
               troop_miniature(), False),
        entity("shipminiature", "A ship on the strategy map: a hull with a mast and a sail.", ship_miniature(), False),
    ]


def main():
    block = BEGIN + "\n" + "\n".join(meshes()) + "\n" + END
    if len(sys.argv) < 2:
        print(block)
        return 0
    path = sys.argv[1]
    with open(path, encoding="ascii") as f:
        text = f.read()
    pattern = re.compile(re.escape(BEGIN) + ".*?" + re.escape(END), re.S)
    if not pattern.search(text):
        sys.stderr.write("mkunitmeshes: %s has no %s marker\n" % (path, BEGIN))
        return 1
    text = pattern.sub(lambda _: block, text)
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
