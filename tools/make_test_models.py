#!/usr/bin/python3
"""Writes the tiny ONNX models the tests load: real tensor names and shapes,
trivial arithmetic, so model-loading code runs without the real models.

usage: make_test_models.py OUTPUT_DIR
"""
import os
import sys

import onnx
from onnx import TensorProto, helper


def affine_model():
    """y = 2 * x + 1 over a [1, 4] float tensor."""
    x = helper.make_tensor_value_info("x", TensorProto.FLOAT, [1, 4])
    y = helper.make_tensor_value_info("y", TensorProto.FLOAT, [1, 4])
    two = helper.make_tensor("two", TensorProto.FLOAT, [1], [2.0])
    one = helper.make_tensor("one", TensorProto.FLOAT, [1], [1.0])
    nodes = [
        helper.make_node("Mul", ["x", "two"], ["x2"]),
        helper.make_node("Add", ["x2", "one"], ["y"]),
    ]
    graph = helper.make_graph(nodes, "affine", [x], [y], initializer=[two, one])
    return graph


def save(graph, path):
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 15)],
                              producer_name="talvor-tests")
    model.ir_version = 8
    onnx.checker.check_model(model)
    onnx.save(model, path)


MODELS = {
    "affine.onnx": affine_model,
}


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, build in MODELS.items():
        save(build(), os.path.join(out, name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
