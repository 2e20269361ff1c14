#!/usr/bin/python3
"""Copies named files out of the face-mesh npm package's packed asset file.

The package ships its assets as one blob; the loader script beside it lists
each file's name and byte range in a loadPackage({...}) JSON literal.

usage: extract_assets.py PACKAGE_DIR OUTPUT_DIR NAME...
NAME is a file's base name, e.g. face_landmark.tflite.
"""
import json
import os
import re
import sys

DATA = "face_mesh_solution_packed_assets.data"
LOADER = "face_mesh_solution_packed_assets_loader.js"


def asset_table(loader_text):
    """{base name: (start, end)} from the loader's loadPackage literal."""
    match = re.search(r"loadPackage\((\{.*?\})\);", loader_text, re.S)
    if not match:
        raise ValueError("no loadPackage({...}) literal in the loader")
    meta = json.loads(match.group(1))
    table = {}
    for entry in meta["files"]:
        name = os.path.basename(entry["filename"])
        start, end = int(entry["start"]), int(entry["end"])
        if not 0 <= start <= end:
            raise ValueError(f"bad range for {name}: {start}..{end}")
        table[name] = (start, end)
    return table


def main(argv):
    if len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    package, out_dir, names = argv[1], argv[2], argv[3:]
    with open(os.path.join(package, LOADER), encoding="utf-8") as f:
        table = asset_table(f.read())
    with open(os.path.join(package, DATA), "rb") as f:
        blob = f.read()
    os.makedirs(out_dir, exist_ok=True)
    for name in names:
        if name not in table:
            print(f"extract_assets: {name} is not in the package", file=sys.stderr)
            return 1
        start, end = table[name]
        if end > len(blob):
            print(f"extract_assets: {name} runs past the end of {DATA}", file=sys.stderr)
            return 1
        tmp = os.path.join(out_dir, name + ".tmp")
        with open(tmp, "wb") as f:
            f.write(blob[start:end])
        os.replace(tmp, os.path.join(out_dir, name))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
