#!/usr/bin/env python3
"""Writes the client's three bodymovin animations into assets/lottie/.

The loading, empty and network-error faces are drawn here from a few shapes, so
they can be changed and written again: python3 tools/animations/make_faces.py
"""

import json
import math
import pathlib

OUT = pathlib.Path(__file__).resolve().parents[2] / "assets" / "lottie"

ACCENT = (0x5C / 255, 0x78 / 255, 0xFF / 255)
PALE = (0xC9 / 255, 0xD3 / 255, 0xFF / 255)
GREY = (0xB8 / 255, 0xBE / 255, 0xCC / 255)
LIGHT = (0xE7 / 255, 0xE9 / 255, 0xF2 / 255)
WHITE = (1.0, 1.0, 1.0)
RED = (0xF4 / 255, 0x43 / 255, 0x36 / 255)

EASE = {"i": {"x": [0.4], "y": [1.0]}, "o": {"x": [0.6], "y": [0.0]}}


def still(value):
    return {"a": 0, "k": value}


def moving(keys):
    """keys: (frame, value) pairs; values are lists; eased in and out."""
    frames = []
    for n, (t, v) in enumerate(keys):
        key = {"t": t, "s": v if isinstance(v, list) else [v]}
        if n + 1 < len(keys):
            dims = len(key["s"])
            key["i"] = {"x": [0.4] * dims, "y": [1.0] * dims}
            key["o"] = {"x": [0.6] * dims, "y": [0.0] * dims}
        frames.append(key)
    return {"a": 1, "k": frames}


def linear(keys):
    frames = []
    for n, (t, v) in enumerate(keys):
        key = {"t": t, "s": v if isinstance(v, list) else [v]}
        if n + 1 < len(keys):
            dims = len(key["s"])
            key["i"] = {"x": [1.0] * dims, "y": [1.0] * dims}
            key["o"] = {"x": [0.0] * dims, "y": [0.0] * dims}
        frames.append(key)
    return {"a": 1, "k": frames}


def transform(position=(0, 0), anchor=(0, 0), scale=None, rotation=None, opacity=None):
    return {
        "ty": "tr",
        "p": position if isinstance(position, dict) else still(list(position)),
        "a": still(list(anchor)),
        "s": scale if isinstance(scale, dict) else still([100, 100]),
        "r": rotation if isinstance(rotation, dict) else still(0),
        "o": opacity if isinstance(opacity, dict) else still(100),
        "sk": still(0),
        "sa": still(0),
    }


def layer_transform(position, anchor=(0, 0), scale=None, rotation=None, opacity=None):
    t = transform(position, anchor, scale, rotation, opacity)
    del t["ty"], t["sk"], t["sa"]
    for key in ("p", "a"):
        if not t[key]["a"]:
            t[key]["k"] = list(t[key]["k"]) + [0]
    if not t["s"]["a"]:
        t["s"]["k"] = list(t["s"]["k"]) + [100]
    return t


def ellipse(size, position=(0, 0)):
    return {"ty": "el", "d": 1, "p": still(list(position)), "s": still(list(size))}


def rect(size, position=(0, 0), radius=0):
    return {"ty": "rc", "d": 1, "p": still(list(position)), "s": still(list(size)), "r": still(radius)}


def path(points, closed, tangents=None):
    """points: vertices; tangents: (in, out) offsets per vertex, straight when absent."""
    n = len(points)
    ins = [[0, 0]] * n
    outs = [[0, 0]] * n
    if tangents:
        ins = [list(t[0]) for t in tangents]
        outs = [list(t[1]) for t in tangents]
    return {"ty": "sh", "d": 1, "ks": still({"i": ins, "o": outs, "v": [list(p) for p in points], "c": closed})}


def fill(colour, opacity=100):
    return {"ty": "fl", "c": still(list(colour) + [1]), "o": still(opacity), "r": 1}


def stroke(colour, width, opacity=100):
    return {"ty": "st", "c": still(list(colour) + [1]), "o": still(opacity), "w": still(width), "lc": 2, "lj": 2}


def trim(start, end, offset=0):
    return {"ty": "tm", "s": start if isinstance(start, dict) else still(start),
            "e": end if isinstance(end, dict) else still(end),
            "o": offset if isinstance(offset, dict) else still(offset), "m": 1}


def group(name, items, tr=None):
    return {"ty": "gr", "nm": name, "it": items + [tr or transform()]}


def shape_layer(index, name, shapes, frames, ks):
    return {"ddd": 0, "ind": index, "ty": 4, "nm": name, "sr": 1, "ks": ks, "ao": 0,
            "shapes": shapes, "ip": 0, "op": frames, "st": 0, "bm": 0}


def animation(name, size, frames, layers):
    # Layers are listed top first.
    return {"v": "5.7.0", "fr": 60, "ip": 0, "op": frames, "w": size, "h": size, "nm": name,
            "ddd": 0, "assets": [], "layers": layers}


def circle_points(radius, count=4):
    """A circle as a closed path of four cubic pieces."""
    k = 0.5523 * radius
    pts = [(0, -radius), (radius, 0), (0, radius), (-radius, 0)]
    tans = [((-k, 0), (k, 0)), ((0, -k), (0, k)), ((k, 0), (-k, 0)), ((0, k), (0, -k))]
    return pts, tans


def loading():
    """A ring that draws itself and winds up while it turns, over a pale track, with a dot pulsing inside."""
    frames = 72
    size = 150
    centre = size / 2
    track = group("track", [ellipse((84, 84)), stroke(PALE, 7)])
    arc = group("arc", [
        ellipse((84, 84)),
        trim(moving([(0, 0), (36, 0), (72, 75)]), moving([(0, 5), (36, 75), (72, 80)])),
        stroke(ACCENT, 7),
    ])
    ring = shape_layer(2, "ring", [arc], frames,
                       layer_transform((centre, centre), rotation=linear([(0, 0), (frames, 360)])))
    dot = shape_layer(1, "dot", [group("dot", [ellipse((22, 22)), fill(ACCENT)])], frames,
                      layer_transform((centre, centre),
                                      scale=moving([(0, [70, 70, 100]), (36, [110, 110, 100]), (72, [70, 70, 100])]),
                                      opacity=moving([(0, 45), (36, 100), (72, 45)])))
    base = shape_layer(3, "track", [track], frames, layer_transform((centre, centre)))
    return animation("page_loading_anim", size, frames, [dot, ring, base])


def cloud_shape():
    # A cloud of three bumps over a flat base, centred on (0, 0), about 110 x 64.
    pts = [(-52, 24), (-52, 2), (-30, -14), (4, -32), (36, -12), (54, 6), (54, 24)]
    tans = [
        ((0, 0), (0, 0)),
        ((0, 10), (0, -12)),
        ((-10, 6), (4, -14)),
        ((-20, 0), (18, 0)),
        ((-4, -12), (12, 0)),
        ((0, -10), (0, 8)),
        ((0, 0), (0, 0)),
    ]
    return path(pts, True, tans)


def network_error():
    """A cloud that floats up and down, cut off from its signal: the arcs fade out and a red slash crosses them."""
    frames = 120
    size = 200
    float_y = moving([(0, [100, 92, 0]), (60, [100, 84, 0]), (120, [100, 92, 0])])
    cloud = shape_layer(4, "cloud", [group("cloud", [cloud_shape(), fill(LIGHT), stroke(GREY, 4)])], frames,
                        layer_transform(float_y))
    arcs = []
    for n, radius in enumerate((10, 20, 30)):
        # Upper arcs of a signal, centred on a dot, fading in turn.
        pts = [(-radius * 0.71, -radius * 0.71 + 10), (0, -radius + 10), (radius * 0.71, -radius * 0.71 + 10)]
        k = radius * 0.39
        tans = [((0, 0), (k * 0.7, -k * 0.7)), ((-k, 0), (k, 0)), ((-k * 0.7, -k * 0.7), (0, 0))]
        start = 10 * n
        arcs.append(group(f"arc{n}", [path(pts, False, tans), stroke(ACCENT, 4)],
                          transform(opacity=moving([(0, 100), (30 + start, 100), (60 + start, 20), (100, 20),
                                                     (120, 100)]))))
    arcs.append(group("spot", [ellipse((7, 7), (0, 10)), fill(ACCENT)]))
    signal = shape_layer(3, "signal", arcs, frames, layer_transform(float_y, anchor=(0, 8)))
    slash = shape_layer(2, "slash", [group("slash", [
        path([(-22, -22), (22, 22)], False),
        trim(0, moving([(0, 0), (30, 0), (50, 100), (100, 100), (120, 0)])),
        stroke(RED, 5),
    ])], frames, layer_transform(float_y, anchor=(0, 6)))
    shadow = shape_layer(5, "shadow", [group("shadow", [ellipse((70, 8)), fill(GREY, 35)])], frames,
                         layer_transform((100, 150), scale=moving([(0, [100, 100, 100]), (60, [82, 82, 100]),
                                                                   (120, [100, 100, 100])])))
    return animation("new_work_error", size, frames, [slash, signal, cloud, shadow])


def empty_page():
    """An open tray drops in, bounces once and settles; three sparkles come out of it and stay."""
    frames = 90
    size = 200
    drop = {"a": 1, "k": [
        {"t": 0, "s": [100, 40, 0], "i": {"x": [0.5], "y": [1.0]}, "o": {"x": [0.7], "y": [0.0]}},
        {"t": 24, "s": [100, 118, 0], "i": {"x": [0.4], "y": [1.0]}, "o": {"x": [0.6], "y": [0.0]}},
        {"t": 36, "s": [100, 108, 0], "i": {"x": [0.4], "y": [1.0]}, "o": {"x": [0.6], "y": [0.0]}},
        {"t": 46, "s": [100, 118, 0]},
    ]}
    tray_back = group("back", [path([(-44, -8), (-30, -26), (30, -26), (44, -8)], True), fill(PALE)])
    tray_front = group("front", [
        path([(-50, -8), (-20, -8), (-14, 2), (14, 2), (20, -8), (50, -8), (50, 26), (-50, 26)], True,
             [((0, 0), (0, 0))] * 8),
        fill(WHITE), stroke(ACCENT, 4),
    ])
    tray = shape_layer(3, "tray", [tray_front, tray_back], frames,
                       layer_transform(drop, opacity=moving([(0, 0), (12, 100)])))
    sparkles = []
    for n, (x, y, angle) in enumerate(((-34, -34, -30), (0, -42, 0), (34, -34, 30))):
        t0 = 44 + 8 * n
        sparkles.append(group(f"spark{n}", [
            path([(0, 0), (0, -12)], False),
            stroke(ACCENT, 4),
        ], transform(position=(x, y), rotation=still(angle),
                     scale=moving([(0, [0, 0]), (t0, [0, 0]), (t0 + 14, [110, 110]), (t0 + 22, [100, 100])]),
                     opacity=moving([(0, 0), (t0, 0), (t0 + 10, 100)]))))
    spark_layer = shape_layer(2, "sparkles", sparkles, frames, layer_transform((100, 118)))
    shadow = shape_layer(4, "shadow", [group("shadow", [ellipse((96, 9)), fill(GREY, 35)])], frames,
                         layer_transform((100, 150), scale=moving([(0, [30, 30, 100]), (24, [100, 100, 100]),
                                                                   (36, [88, 88, 100]), (46, [100, 100, 100])]),
                                         opacity=moving([(0, 0), (24, 100)])))
    return animation("refresh_empty_page", size, frames, [spark_layer, tray, shadow])


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name, make in (("page_loading_anim", loading), ("new_work_error", network_error),
                       ("refresh_empty_page", empty_page)):
        text = json.dumps(make(), separators=(",", ":"))
        (OUT / f"{name}.json").write_text(text + "\n")
        print(f"{name}.json: {len(text)} bytes")


if __name__ == "__main__":
    main()
