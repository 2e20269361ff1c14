#!/usr/bin/python3
"""Checks that an ONNX face model has the interface the face pipeline runs,
then copies it to the build tree.

usage: check_onnx_interface.py landmarks|blendshapes IN.onnx OUT.onnx
landmarks:   input input_12 [batch, 256, 256, 3]; outputs Identity [batch, 1, 1, 1434]
             and Identity_1 [batch, 1, 1, 1]
blendshapes: input serving_default_input_points:0 [1, 146, 2]; a first output of 52 values
"""
import os
import shutil
import sys

import onnx

INTERFACES = {
    "landmarks": ({"input_12": [None, 256, 256, 3]},
                  {"Identity": [None, 1, 1, 1434], "Identity_1": [None, 1, 1, 1]}),
    "blendshapes": ({"serving_default_input_points:0": [1, 146, 2]}, {}),
}


def dims(value_info):
    """Static sizes of a tensor, None for symbolic ones."""
    shape = value_info.type.tensor_type.shape
    return [d.dim_value if d.HasField("dim_value") else None for d in shape.dim]


def matches(actual, expected):
    return len(actual) == len(expected) and all(
        e is None or a is None or a == e for a, e in zip(actual, expected))


def check(kind, model):
    graph = model.graph
    initializers = {i.name for i in graph.initializer}
    inputs = {i.name: i for i in graph.input if i.name not in initializers}
    outputs = {o.name: o for o in graph.output}
    want_in, want_out = INTERFACES[kind]
    problems = []
    for name, shape in want_in.items():
        if name not in inputs:
            problems.append(f"no input {name}")
        elif not matches(dims(inputs[name]), shape):
            problems.append(f"input {name} has shape {dims(inputs[name])}, expected {shape}")
    for name, shape in want_out.items():
        if name not in outputs:
            problems.append(f"no output {name}")
        elif not matches(dims(outputs[name]), shape):
            problems.append(f"output {name} has shape {dims(outputs[name])}, expected {shape}")
    if kind == "blendshapes":
        if not graph.output:
            problems.append("no output")
        else:
            size = 1
            for d in dims(graph.output[0]):
                size *= d if d else 1
            if size != 52:
                problems.append(f"first output holds {size} values, expected 52")
    return problems


def main(argv):
    if len(argv) != 4 or argv[1] not in INTERFACES:
        print(__doc__, file=sys.stderr)
        return 2
    kind, src, dst = argv[1:]
    try:
        model = onnx.load(src)
    except Exception as error:  # onnx raises several kinds for unreadable files
        print(f"check_onnx_interface: {src}: not a readable ONNX model ({error})", file=sys.stderr)
        return 1
    problems = check(kind, model)
    if problems:
        print(f"check_onnx_interface: {src} is not a {kind} model: " + "; ".join(problems),
              file=sys.stderr)
        return 1
    tmp = dst + ".tmp"
    shutil.copyfile(src, tmp)
    os.replace(tmp, dst)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
