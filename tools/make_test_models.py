#!/usr/bin/python3
"""Writes the tiny ONNX models the tests load: real tensor names and shapes,
trivial arithmetic, so model-loading code runs without the real models.

The face models give fixed outputs (a detection in the middle of the frame, a
plausible face of 478 points, 52 coefficients); their variants fail at run
time, give short outputs or a chosen face score.

usage: make_test_models.py OUTPUT_DIR
"""
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper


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


def fixed_outputs(name, input_name, input_shape, outputs, fail=False):
    """A graph whose outputs are constants, each plus 0 × the sum of the input
    so that the input is used. With `fail`, the input is first reshaped to
    [5, -1], which no input of these sizes allows: the run fails, the load does
    not (the batch dimension is left open so the size is unknown until then).

    outputs: list of (name, declared shape, numpy array of values).
    """
    shape = list(input_shape)
    if fail:
        shape[0] = "batch"
    x = helper.make_tensor_value_info(input_name, TensorProto.FLOAT, shape)
    nodes, inits = [], []
    source = input_name
    if fail:
        inits.append(numpy_helper.from_array(np.array([5, -1], np.int64), "bad_shape"))
        nodes.append(helper.make_node("Reshape", [source, "bad_shape"], ["reshaped"]))
        source = "reshaped"
    inits.append(numpy_helper.from_array(np.array(0.0, np.float32), "zero"))
    nodes.append(helper.make_node("ReduceSum", [source], ["total"], keepdims=0))
    nodes.append(helper.make_node("Mul", ["total", "zero"], ["nothing"]))
    infos = []
    for out_name, out_shape, values in outputs:
        const = f"{out_name}_values".replace(":", "_")
        inits.append(numpy_helper.from_array(np.asarray(values, np.float32), const))
        nodes.append(helper.make_node("Add", [const, "nothing"], [out_name]))
        infos.append(helper.make_tensor_value_info(out_name, TensorProto.FLOAT, out_shape))
    return helper.make_graph(nodes, name, [x], infos, initializer=inits)


# --- detector: one face in the middle of the frame ---

DETECTOR_BEST = 238  # the 16×16 grid's cell (row 7, col 7), centre (0.46875, 0.46875)


def detector_outputs(anchors=896):
    regressors = np.zeros((1, anchors, 16), np.float32)
    scores = np.full((1, 896, 1), -10.0, np.float32)
    scores[0, DETECTOR_BEST, 0] = 5.0
    if DETECTOR_BEST < anchors:
        # Box centre (0.5, 0.5), side 0.25 of the frame; keypoints level.
        regressors[0, DETECTOR_BEST, :8] = [4, 4, 32, 32, -8, 0, 16, 0]
    return [("regressors", [1, anchors, 16], regressors),
            ("classificators", [1, 896, 1], scores)]


def detector(fail=False, anchors=896):
    return fixed_outputs("detector", "input", [1, 128, 128, 3], detector_outputs(anchors), fail)


# --- landmarks: a plausible face in crop pixels ---

def plausible_face(n, points):
    """A frontal face filling 1/1.5 of an n×n crop, centred, eyes level (so the
    region it gives back is the one it was cropped from): the front of an
    ellipsoid with its extremes at the forehead (10), chin (152) and cheeks
    (234, 454), eye corners 33 and 263, and the irises after the mesh."""
    rng = np.random.default_rng(7)
    half_h = n / 3.0
    half_w = 0.8 * half_h
    depth = 0.5 * half_w
    face = np.zeros((points, 3), np.float32)
    for k in range(points):
        while True:
            u, v = rng.uniform(-0.95, 0.95, 2)
            if u * u + v * v < 0.9:
                break
        face[k] = [u, v, np.sqrt(1 - u * u - v * v)]
    for k, u, v in [(10, 0, 1), (152, 0, -1), (234, -1, 0), (454, 1, 0),
                    (33, -0.55, 0.3), (263, 0.55, 0.3), (1, 0, -0.05)]:
        if k < points:
            face[k] = [u, v, np.sqrt(max(0.0, 1 - u * u - v * v))]
    for k in range(468, points):
        side = -0.4 if k < 473 else 0.4
        face[k] = [side + rng.uniform(-0.05, 0.05), 0.3 + rng.uniform(-0.05, 0.05), 0.9]
    out = np.empty_like(face)
    out[:, 0] = n / 2 + half_w * face[:, 0]
    out[:, 1] = n / 2 - half_h * face[:, 1]
    out[:, 2] = -depth * face[:, 2]
    return out.reshape(-1)


def landmarks(n=256, points=478, logit=4.0, fail=False, values=None, score_values=1):
    flat = plausible_face(n, points)
    declared = 3 * points
    if values is not None:
        flat = flat[:values]
    outputs = [
        ("Identity", [1, 1, 1, declared], flat.reshape(1, 1, 1, -1)),
        ("Identity_1", [1, 1, 1, 1], np.full((1, 1, 1, score_values), logit, np.float32)),
        ("Identity_2", [1, 1], np.zeros((1, 1), np.float32)),
    ]
    return fixed_outputs("landmarks", "input_12", [1, n, n, 3], outputs, fail)


# --- blendshapes: 52 values, some outside [0, 1] ---

BLENDSHAPE_VALUES = np.linspace(-0.5, 1.5, 52, dtype=np.float32)


def blendshapes(fail=False, count=52):
    outputs = [("StatefulPartitionedCall:0", [count], BLENDSHAPE_VALUES[:count])]
    return fixed_outputs("blendshapes", "serving_default_input_points:0", [1, 146, 2], outputs,
                         fail)


def save(graph, path):
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 15)],
                              producer_name="talvor-tests")
    model.ir_version = 8
    onnx.checker.check_model(model)
    tmp = path + ".tmp"
    onnx.save(model, tmp)
    os.replace(tmp, path)


MODELS = {
    "affine.onnx": affine_model,
    "detector.onnx": detector,
    "detector_failing.onnx": lambda: detector(fail=True),
    "detector_short.onnx": lambda: detector(anchors=200),
    "landmarks.onnx": landmarks,
    "landmarks_192x468.onnx": lambda: landmarks(n=192, points=468),
    "landmarks_failing.onnx": lambda: landmarks(fail=True),
    "landmarks_short.onnx": lambda: landmarks(values=3 * 478 - 1),
    "landmarks_no_score.onnx": lambda: landmarks(score_values=0),
    "landmarks_score_half.onnx": lambda: landmarks(logit=0.0),
    "landmarks_score_low.onnx": lambda: landmarks(logit=-0.001),
    "landmarks_too_few.onnx": lambda: landmarks(points=100),
    "blendshapes.onnx": blendshapes,
    "blendshapes_failing.onnx": lambda: blendshapes(fail=True),
    "blendshapes_short.onnx": lambda: blendshapes(count=10),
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
