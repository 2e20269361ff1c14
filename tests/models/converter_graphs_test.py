"""Small made-up TFLite graphs, written as TFLite files, converted by the
converter's command line in both forms (plain and runtime), run through ONNX
Runtime and held to numpy versions of the TFLite operators and to each other.

Run by ctest with TALVOR_ONNX_MODEL_RUNNER (tests/models/onnx_model_runner.cpp,
built) in the environment.
"""
import os
import subprocess
import sys
import tempfile
import unittest
import zlib

import flatbuffers
import numpy as np

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "models")

# BuiltinOperator and BuiltinOptions codes of the TFLite schema.
ADD, CONV_2D, DEPTHWISE_CONV_2D, MUL, PAD = 0, 3, 4, 18, 34
CONV_OPTIONS, DEPTHWISE_OPTIONS, ADD_OPTIONS, MUL_OPTIONS, PAD_OPTIONS = 1, 2, 11, 21, 22
FLOAT32, INT32 = 0, 2
SAME = 0
HEIGHT, WIDTH = 4, 5


class TfliteGraph:
    """A made-up TFLite graph and, beside it, its values on one input worked
    out with numpy versions of the operators (in float64)."""

    def __init__(self, input_channels, seed):
        self.rng = np.random.default_rng(seed)
        self.tensors = []    # (name, shape, type, constant bytes or None)
        self.operators = []  # (code, inputs, outputs, options type, option fields)
        self.values = {}     # activation index -> its values
        self.input_value = self.rng.uniform(-1, 1, (1, HEIGHT, WIDTH, input_channels)).astype(np.float32)
        self.input = self.activation(self.input_value)

    def activation(self, value):
        index = len(self.tensors)
        self.tensors.append((f"t{index}", list(value.shape), FLOAT32, None))
        self.values[index] = np.asarray(value, np.float64)
        return index

    def constant(self, array):
        array = np.asarray(array)
        index = len(self.tensors)
        kind = INT32 if array.dtype.kind == "i" else FLOAT32
        array = array.astype(np.int32 if kind == INT32 else np.float32)
        self.tensors.append((f"c{index}", list(array.shape), kind, array.tobytes()))
        self.values[index] = array.astype(np.float64)
        return index

    def weights(self, *shape):
        return self.constant(self.rng.normal(0, 1, shape))

    def operator(self, code, inputs, value, options_type, fields):
        out = self.activation(value)
        self.operators.append((code, inputs, [out], options_type, fields))
        return out

    # ---- operators: TFLite's meaning, in numpy -------------------------------
    def conv(self, x, channels, kernel=1):
        w, b = self.weights(channels, kernel, kernel, self.channels(x)), self.weights(channels)
        value = same_sum(self.values[x], kernel,
                         lambda window, i, j: window @ self.values[w][:, i, j, :].T)
        return self.operator(CONV_2D, [x, w, b], value + self.values[b], CONV_OPTIONS,
                             [(0, "int8", SAME), (1, "int32", 1), (2, "int32", 1),
                              (3, "int8", 0), (4, "int32", 1), (5, "int32", 1)])

    def depthwise(self, x, multiplier, kernel=3):
        channels = self.channels(x) * multiplier
        w, b = self.weights(1, kernel, kernel, channels), self.weights(channels)
        # Output channel c * multiplier + m reads input channel c.
        spread = np.repeat(self.values[x], multiplier, axis=3)
        value = same_sum(spread, kernel, lambda window, i, j: window * self.values[w][0, i, j, :])
        return self.operator(DEPTHWISE_CONV_2D, [x, w, b], value + self.values[b], DEPTHWISE_OPTIONS,
                             [(0, "int8", SAME), (1, "int32", 1), (2, "int32", 1),
                              (3, "int32", multiplier), (4, "int8", 0), (5, "int32", 1),
                              (6, "int32", 1)])

    def add(self, a, b):
        return self.operator(ADD, [a, b], self.values[a] + self.values[b], ADD_OPTIONS,
                             [(0, "int8", 0)])

    def mul(self, a, b):
        return self.operator(MUL, [a, b], self.values[a] * self.values[b], MUL_OPTIONS,
                             [(0, "int8", 0)])

    def pad_channels(self, x, channels):
        paddings = [[0, 0], [0, 0], [0, 0], [0, channels - self.channels(x)]]
        return self.operator(PAD, [x, self.constant(paddings)],
                             np.pad(self.values[x], paddings), PAD_OPTIONS, [])

    def channels(self, index):
        return self.tensors[index][1][-1]

    # ---- the file -------------------------------------------------------------
    def tflite(self, output):
        """The graph as a TFLite file's bytes, with `output` its one output."""
        b = flatbuffers.Builder(1024)
        b.ForceDefaults(True)
        buffers = [table(b, [])]  # buffer 0: no data, as in real files
        tensors = []
        for name, shape, kind, data in self.tensors:
            fields = [(0, "offset", b.CreateNumpyVector(np.array(shape, np.int32))),
                      (1, "int8", kind), (3, "offset", b.CreateString(name))]
            if data is not None:
                data_vector = b.CreateNumpyVector(np.frombuffer(data, np.uint8))
                buffers.append(table(b, [(0, "offset", data_vector)]))
                fields.append((2, "uint32", len(buffers) - 1))
            tensors.append(table(b, fields))
        codes = sorted({op[0] for op in self.operators})
        operators = []
        for code, inputs, outputs, options_type, fields in self.operators:
            ins = b.CreateNumpyVector(np.array(inputs, np.int32))
            outs = b.CreateNumpyVector(np.array(outputs, np.int32))
            options = table(b, fields)
            operators.append(table(b, [(0, "uint32", codes.index(code)), (1, "offset", ins),
                                       (2, "offset", outs), (3, "uint8", options_type),
                                       (4, "offset", options)]))
        subgraph = table(b, [(0, "offset", offsets(b, tensors)),
                             (1, "offset", b.CreateNumpyVector(np.array([self.input], np.int32))),
                             (2, "offset", b.CreateNumpyVector(np.array([output], np.int32))),
                             (3, "offset", offsets(b, operators))])
        # OperatorCode: deprecated_builtin_code, custom_code, version, builtin_code
        operator_codes = [table(b, [(0, "int8", c), (2, "int32", 1), (3, "int32", c)]) for c in codes]
        model = table(b, [(0, "uint32", 3), (1, "offset", offsets(b, operator_codes)),
                          (2, "offset", offsets(b, [subgraph])),
                          (4, "offset", offsets(b, buffers))])
        b.Finish(model, file_identifier=b"TFL3")
        return bytes(b.Output())


def same_sum(x, kernel, term):
    """Sum over a stride-1 SAME window of term(shifted x, ky, kx)."""
    before, after = (kernel - 1) // 2, kernel // 2
    padded = np.pad(x, [(0, 0), (before, after), (before, after), (0, 0)])
    h, w = x.shape[1:3]
    return sum(term(padded[:, i:i + h, j:j + w, :], i, j)
               for i in range(kernel) for j in range(kernel))


PREPEND = {"int8": "PrependInt8Slot", "uint8": "PrependUint8Slot", "int32": "PrependInt32Slot",
           "uint32": "PrependUint32Slot", "offset": "PrependUOffsetTRelativeSlot"}


def table(b, fields):
    """A table of (position, kind, value) fields, at the positions the schema gives."""
    b.StartObject(max((slot for slot, _, _ in fields), default=-1) + 1)
    for slot, kind, value in fields:
        getattr(b, PREPEND[kind])(slot, value, 0)
    return b.EndObject()


def offsets(b, items):
    b.StartVector(4, len(items), 4)
    for item in reversed(items):
        b.PrependUOffsetTRelative(item)
    return b.EndVector()


def residual(g, x, channels):
    """x padded with zero channels plus a 1x1 convolution of x, as in the
    detector's blocks: the runtime form adds x itself where the padding stays
    within x's last block, so x's added channels must be zero."""
    return g.add(g.conv(x, channels), g.pad_channels(x, channels))


# (what the graph does, input channels, the graph on its input: its output)
CASES = [
    ("a depthwise convolution of one output a channel, on padded channels", 2,
     lambda g: g.depthwise(g.conv(g.input, 3), 1)),
    ("a depthwise convolution of three outputs a channel, on the input", 2,
     lambda g: g.depthwise(g.input, 3)),
    ("a depthwise convolution of two outputs a channel, on padded channels", 2,
     lambda g: g.depthwise(g.conv(g.input, 3), 2)),
    ("a per-channel constant added before a padded residual", 2,
     lambda g: residual(g, g.add(g.conv(g.input, 3), g.weights(3)), 5)),
    ("a scalar added before a padded residual", 2,
     lambda g: residual(g, g.add(g.conv(g.input, 3), g.constant(2.5)), 5)),
    ("an [H, W, 1] constant added before a padded residual", 2,
     lambda g: residual(g, g.add(g.weights(HEIGHT, WIDTH, 1), g.conv(g.input, 3)), 5)),
    ("an [H, W, 1] constant multiplied before a padded residual", 2,
     lambda g: residual(g, g.mul(g.conv(g.input, 3), g.weights(HEIGHT, WIDTH, 1)), 5)),
    ("a 1-channel tensor added to an 8-channel one", 2,
     lambda g: g.add(g.conv(g.input, 8), g.conv(g.input, 1))),
    ("a 1-channel tensor multiplied with an 8-channel one", 2,
     lambda g: g.mul(g.conv(g.input, 1), g.conv(g.input, 8))),
    ("a 1-channel tensor added to the 8-channel input", 8,
     lambda g: g.add(g.input, g.conv(g.input, 1))),
    ("an 8-channel constant added to a 1-channel tensor", 2,
     lambda g: g.add(g.conv(g.input, 1), g.weights(8))),
]


def run_model(path, input_value, workdir):
    """The model's outputs on the input, by the runtime, as {name: flat values}."""
    raw = os.path.join(workdir, "input.f32")
    input_value.astype(np.float32).tofile(raw)
    result = subprocess.run([os.environ["TALVOR_ONNX_MODEL_RUNNER"], path, raw],
                            capture_output=True, text=True, check=False)
    if result.returncode != 0:
        raise AssertionError(f"the runtime refused {os.path.basename(path)}: {result.stderr}")
    outputs, lines = {}, result.stdout.split("\n")
    while lines and lines[0]:
        name, count = lines[0].split()
        outputs[name] = np.array(lines[1:1 + int(count)], np.float64)
        lines = lines[1 + int(count):]
    return outputs


class ConvertedGraphs(unittest.TestCase):
    def test_both_forms_give_the_operators_values(self):
        with tempfile.TemporaryDirectory() as tmp:
            for what, input_channels, build in CASES:
                with self.subTest(what):
                    g = TfliteGraph(input_channels, seed=zlib.crc32(what.encode()))
                    output = build(g)
                    src = os.path.join(tmp, "graph.tflite")
                    with open(src, "wb") as f:
                        f.write(g.tflite(output))
                    expected = g.values[output]
                    got = {}
                    for form, flags in (("plain", ["--plain"]), ("runtime", [])):
                        dst = os.path.join(tmp, form + ".onnx")
                        result = subprocess.run(
                            [sys.executable, os.path.join(TOOLS, "tflite_to_onnx.py"), src, dst,
                             *flags], capture_output=True, text=True, check=False)
                        self.assertEqual(result.returncode, 0, result.stderr)
                        outputs = run_model(dst, g.input_value, tmp)
                        self.assertEqual(list(outputs), [g.tensors[output][0]])
                        got[form] = outputs[g.tensors[output][0]].reshape(expected.shape)
                        np.testing.assert_allclose(got[form], expected, rtol=1e-4, atol=1e-4,
                                                   err_msg=f"{form} form")
                    np.testing.assert_allclose(got["runtime"], got["plain"], rtol=1e-4, atol=1e-4)


if __name__ == "__main__":
    unittest.main()
