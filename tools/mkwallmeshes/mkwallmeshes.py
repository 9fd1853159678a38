#!/usr/bin/env python3
"""Prints the object meshes of a city's walls, built of boxes: the wall tower, the gatehouse and
the turret's base, arm and stone. Their entities go into data/resources/data/meshes.xnt between
the markers this prints, where a run replaces them:

    tools/mkwallmeshes/mkwallmeshes.py data/resources/data/meshes.xnt

A mesh's axes are the tower's own: y up, z out of the city, x along the wall. Every box face has
its own four vertices (so that each keeps its normal) and the whole props texture.
"""

import re
import sys

BEGIN = "<!-- mkwallmeshes: begin -->"
END = "<!-- mkwallmeshes: end -->"


def box(x0, x1, y0, y1, z0, z1):
    """The faces of a box, +x, -x, +y, -y, +z, -z, as (four corners, normal)."""
    return [
        ([(x1, y0, z0), (x1, y0, z1), (x1, y1, z1), (x1, y1, z0)], (1, 0, 0)),
        ([(x0, y0, z1), (x0, y0, z0), (x0, y1, z0), (x0, y1, z1)], (-1, 0, 0)),
        ([(x0, y1, z0), (x1, y1, z0), (x1, y1, z1), (x0, y1, z1)], (0, 1, 0)),
        ([(x0, y0, z1), (x1, y0, z1), (x1, y0, z0), (x0, y0, z0)], (0, -1, 0)),
        ([(x1, y0, z1), (x0, y0, z1), (x0, y1, z1), (x1, y1, z1)], (0, 0, 1)),
        ([(x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0)], (0, 0, -1)),
    ]


def centred(width, y0, y1, depth, at_x=0.0, at_z=0.0):
    return box(at_x - width / 2, at_x + width / 2, y0, y1, at_z - depth / 2, at_z + depth / 2)


def number(v):
    text = ("%.4f" % v).rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def entity(name, comment, boxes):
    faces = [face for b in boxes for face in b]
    positions, normals, texcoords, indices = [], [], [], []
    for n, (corners, normal) in enumerate(faces):
        base = 4 * n
        indices += [base, base + 2, base + 1, base, base + 3, base + 2]
        for corner in corners:
            positions += corner
            normals += normal
        texcoords += [0, 1, 1, 1, 1, 0, 0, 0]
    join = lambda values: ", ".join(number(v) for v in values)
    return "\n".join([
        "<!-- %s -->" % comment,
        "<entity>",
        "\t<class>objectmesh</class>",
        "\t<type>%s</type>" % name,
        "\t<textureparam type=\"stringlist\">TexClr, resources\\images\\UV\\props.dds</textureparam>",
        "\t<numfaces>%d</numfaces>" % (2 * len(faces)),
        "\t<numvertices>%d</numvertices>" % (4 * len(faces)),
        "\t<indices type=\"short\" numvals=\"%d\">%s</indices>" % (len(indices), join(indices)),
        "\t<vertexmap name=\"position\" usage=\"position\" dimensions=\"3\" type=\"float\" numvals=\"%d\">%s</vertexmap>"
        % (len(positions), join(positions)),
        "\t<vertexmap name=\"normal\" usage=\"normal\" dimensions=\"3\" type=\"float\" numvals=\"%d\">%s</vertexmap>"
        % (len(normals), join(normals)),
        "\t<vertexmap name=\"texcoord\" usage=\"texcoord\" dimensions=\"2\" type=\"float\" numvals=\"%d\">%s</vertexmap>"
        % (len(texcoords), join(texcoords)),
        "</entity>",
    ])


# The wall's loft is 0.8 thick and 2 high (its profile is in meshes.xnt); a tower stands over it
# at every corner of the ring, 4 to the top of its merlons, where the turret sits.
TOWER_TOP = 3.6
MERLON = 0.4


def tower():
    boxes = [centred(2.0, 0, TOWER_TOP, 2.0)]
    for x in (-0.8, 0.8):
        for z in (-0.8, 0.8):
            boxes.append(centred(0.4, TOWER_TOP, TOWER_TOP + MERLON, 0.4, x, z))
    return boxes


def gatehouse():
    # Two towers either side of the road and the arch over it; the road runs along z.
    return [
        centred(1.1, 0, 3.8, 1.6, -1.3, 0),
        centred(1.1, 0, 3.8, 1.6, 1.3, 0),
        centred(1.5, 2.6, 3.2, 1.4),
    ]


def meshes():
    return [
        entity("WallTower02", "A wall's tower: a square keep with a merlon at each corner.", tower()),
        entity("Gate01", "A wall's gatehouse: two towers and the arch between them.", gatehouse()),
        entity("turretbase", "A tower catapult's stand, which turns on the tower.", [centred(0.8, 0, 0.25, 0.8)]),
        entity("turretbow", "A tower catapult's arm and its cup, pivoting at the origin; it throws toward +z.",
               [centred(0.16, 0, 0.16, 1.1, 0, 0.35), centred(0.3, 0.16, 0.3, 0.3, 0, 0.8)]),
        entity("turretstone", "A catapult's stone in flight.", [centred(0.2, -0.1, 0.1, 0.2)]),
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
    text = pattern.sub(lambda _: block, text) if pattern.search(text) else text.rstrip("\n") + "\n" + block + "\n"
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
