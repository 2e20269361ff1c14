"""The build's model tools on bad input: each fails with a clear message and
writes nothing, and accepts what it should.

Run by ctest with TALVOR_FACE_PACKAGE (the face-mesh npm package folder) and
TALVOR_MODEL_ASSETS (the build's extracted assets) in the environment.
"""
import os
import struct
import subprocess
import sys
import tempfile
import unittest

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "models")
sys.path.insert(0, TOOLS)

import canonical_face  # noqa: E402
import extract_assets  # noqa: E402
import tflite_to_onnx  # noqa: E402


def run_tool(script, *args):
    return subprocess.run([sys.executable, os.path.join(TOOLS, script), *args],
                          capture_output=True, text=True, check=False)


def save_model(path, inputs, outputs):
    """A model that passes its input through shape-changing Identity-like ops."""
    ins = [helper.make_tensor_value_info(n, TensorProto.FLOAT, s) for n, s in inputs]
    outs = [helper.make_tensor_value_info(n, TensorProto.FLOAT, s) for n, s in outputs]
    nodes = []
    for n, shape in outputs:
        shape_name = n + "_shape"
        nodes.append(helper.make_node("Constant", [], [shape_name], value=helper.make_tensor(
            shape_name + "_v", TensorProto.INT64, [len(shape)], shape)))
        nodes.append(helper.make_node("ConstantOfShape", [shape_name], [n],
                                      value=helper.make_tensor("z", TensorProto.FLOAT, [1], [0])))
    model = helper.make_model(helper.make_graph(nodes, "g", ins, outs),
                              opset_imports=[helper.make_opsetid("", 15)])
    onnx.save(model, path)


class ToolTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.tmp = self.dir.name

    def tearDown(self):
        self.dir.cleanup()

    def path(self, name):
        return os.path.join(self.tmp, name)

    def assertFails(self, result, message):
        self.assertNotEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn(message, result.stderr)


class ExtractAssets(ToolTest):
    def test_reads_the_packages_asset_table(self):
        with open(os.path.join(os.environ["TALVOR_FACE_PACKAGE"], extract_assets.LOADER)) as f:
            table = extract_assets.asset_table(f.read())
        self.assertIn("face_detection_short_range.tflite", table)
        self.assertIn("face_landmark.tflite", table)
        start, end = table["geometry_pipeline_metadata_landmarks.binarypb"]
        self.assertLess(start, end)

    def test_a_loader_without_a_table_is_an_error(self):
        with self.assertRaisesRegex(ValueError, "loadPackage"):
            extract_assets.asset_table("var Module = {};")

    def test_an_unknown_asset_is_an_error_and_writes_nothing(self):
        result = run_tool("extract_assets.py", os.environ["TALVOR_FACE_PACKAGE"], self.tmp,
                          "no_such_model.tflite")
        self.assertFails(result, "no_such_model.tflite is not in the package")
        self.assertEqual(os.listdir(self.tmp), [])


class Converter(ToolTest):
    def test_a_model_with_unknown_operators_is_refused(self):
        # The attention landmark model needs operators that only its own runtime has.
        out = self.path("attention.onnx")
        extract = run_tool("extract_assets.py", os.environ["TALVOR_FACE_PACKAGE"], self.tmp,
                           "face_landmark_with_attention.tflite")
        self.assertEqual(extract.returncode, 0, extract.stderr)
        result = run_tool("tflite_to_onnx.py", self.path("face_landmark_with_attention.tflite"), out)
        self.assertFails(result, "is not supported")
        self.assertFalse(os.path.exists(out))

    def test_a_file_that_is_not_tflite_is_refused(self):
        src = self.path("junk.tflite")
        with open(src, "wb") as f:
            f.write(b"\0" * 64)
        result = run_tool("tflite_to_onnx.py", src, self.path("junk.onnx"))
        self.assertFails(result, "not a TFLite model")

    def test_output_names_must_match_the_outputs(self):
        src = os.path.join(os.environ["TALVOR_MODEL_ASSETS"], "face_landmark.tflite")
        result = run_tool("tflite_to_onnx.py", src, self.path("lm.onnx"), "--outputs", "only_one")
        self.assertFails(result, "2 outputs, 1 named")


    def test_the_converted_models_hold_no_unread_initializers(self):
        # The runtime warns about each initializer no node reads.
        assets = os.environ["TALVOR_MODEL_ASSETS"]
        for src, extra in (("face_detection_short_range.tflite", []),
                           ("face_landmark.tflite",
                            ["--input", "input_12", "--outputs", "Identity", "Identity_1"])):
            out = self.path(src + ".onnx")
            result = run_tool("tflite_to_onnx.py", os.path.join(assets, src), out, *extra)
            self.assertEqual(result.returncode, 0, result.stderr)
            graph = onnx.load(out).graph
            read = {name for node in graph.node for name in node.input}
            self.assertEqual([i.name for i in graph.initializer if i.name not in read], [], src)

    def convert_both_forms(self, src, *extra):
        graphs = {}
        for form, flags in (("plain", ["--plain"]), ("runtime", [])):
            out = self.path(form + ".onnx")
            result = run_tool("tflite_to_onnx.py", os.path.join(os.environ["TALVOR_MODEL_ASSETS"], src),
                              out, *extra, *flags)
            self.assertEqual(result.returncode, 0, result.stderr)
            graphs[form] = onnx.shape_inference.infer_shapes(onnx.load(out), strict_mode=True).graph
        return graphs["plain"], graphs["runtime"]

    def test_the_plain_form_keeps_the_models_operators(self):
        plain, _ = self.convert_both_forms("face_landmark.tflite")
        ops = [n.op_type for n in plain.node]
        self.assertGreater(ops.count("PRelu"), 0)
        self.assertGreater(ops.count("Pad"), 0)
        self.assertNotIn("Slice", ops)

    def test_padded_residuals_are_split_convolutions_not_copies(self):
        # The detector's channel padding ends up as Concat of the residual
        # sum and the convolution's further rows, or as a plain Add where the
        # padding stays within a block: no copying convolution is left.
        _, runtime = self.convert_both_forms("face_detection_short_range.tflite")
        self.assertEqual([t.name for t in runtime.initializer if t.name.endswith("_copy")], [])
        made_by = {n.output[0]: n for n in runtime.node}
        joins = [n for n in runtime.node if n.op_type == "Concat" and made_by[n.input[0]].op_type == "Relu"]
        self.assertEqual(len(joins), 9)
        for join in joins:
            lo, hi = (made_by[made_by[name].input[0]] for name in join.input)
            self.assertEqual((lo.op_type, hi.op_type), ("Add", "Conv"), join.name)

    def test_the_runtime_form_holds_only_blocked_layout_operators_on_whole_blocks(self):
        # Between the input's transpose and the outputs' slices and reshapes,
        # only what the runtime runs in its blocked channel layout.
        blocked = {"Conv", "Relu", "Add", "MaxPool"}
        for src in ("face_detection_short_range.tflite", "face_landmark.tflite"):
            with self.subTest(src):
                plain, runtime = self.convert_both_forms(src)
                shapes = {v.name: [d.dim_value for d in v.type.tensor_type.shape.dim]
                          for v in list(runtime.value_info) + list(runtime.output)}
                ops = {n.op_type for n in runtime.node}
                self.assertEqual(ops - blocked - {"Transpose", "Slice", "Reshape", "Concat",
                                                  "Identity"}, set())
                for node in runtime.node:
                    if node.op_type in blocked:
                        channels = shapes[node.output[0]][1]
                        self.assertEqual(channels % tflite_to_onnx.CHANNEL_BLOCK, 0, node.name)
                # The weights outside the model's own channels are zero.
                values = {t.name: numpy_helper.to_array(t) for t in runtime.initializer}
                plain_weights = {t.name: numpy_helper.to_array(t) for t in plain.initializer}
                for name, w in plain_weights.items():
                    if name.endswith("_w") and name in values:
                        got = values[name]
                        region = tuple(slice(0, d) for d in w.shape)
                        np.testing.assert_array_equal(got[region], w, name)
                        rest = got.copy()
                        rest[region] = 0
                        self.assertFalse(rest.any(), name)

    def test_unread_initializers_are_dropped_in_order(self):
        nodes = [helper.make_node("Add", ["x", "c"], ["y"]), helper.make_node("Mul", ["y", "a"], ["z"])]
        inits = [numpy_helper.from_array(np.zeros(1, np.float32), n) for n in ("a", "b", "c")]
        kept = tflite_to_onnx.used_initializers(nodes, inits)
        self.assertEqual([t.name for t in kept], ["a", "c"])


class CanonicalFace(ToolTest):
    def test_reads_unpacked_and_packed_vertex_buffers(self):
        floats = [float(i) for i in range(468 * 5)]
        unpacked = b"".join(b"\x1d" + struct.pack("<f", v) for v in floats)  # field 3, fixed32
        packed_body = struct.pack(f"<{len(floats)}f", *floats)
        packed = b"\x1a" + varint(len(packed_body)) + packed_body  # field 3, length-delimited
        for mesh in (unpacked, packed):
            metadata = b"\x0a" + varint(len(mesh)) + mesh + b"\x18\x01"
            xyz = canonical_face.canonical_vertices(metadata)
            self.assertEqual(len(xyz), 468 * 3)
            self.assertEqual(xyz[:4], [0.0, 1.0, 2.0, 5.0])

    def test_a_short_vertex_buffer_is_an_error(self):
        mesh = b"\x1d" + struct.pack("<f", 1.0)
        with self.assertRaisesRegex(ValueError, "expected 2340"):
            canonical_face.canonical_vertices(b"\x0a" + varint(len(mesh)) + mesh)

    def test_a_truncated_file_is_an_error(self):
        src = self.path("cut.binarypb")
        with open(src, "wb") as f:
            f.write(b"\x0a\xff\xff")
        result = run_tool("canonical_face.py", src, self.path("face.f32"))
        self.assertFails(result, "canonical_face:")
        self.assertFalse(os.path.exists(self.path("face.f32")))


class CheckOnnxInterface(ToolTest):
    def test_accepts_the_full_models_interfaces(self):
        save_model(self.path("lm.onnx"), [("input_12", [1, 256, 256, 3])],
                   [("Identity", [1, 1, 1, 1434]), ("Identity_1", [1, 1, 1, 1]),
                    ("Identity_2", [1, 1])])
        save_model(self.path("bs.onnx"), [("serving_default_input_points:0", [1, 146, 2])],
                   [("StatefulPartitionedCall:0", [52])])
        for kind, name in (("landmarks", "lm.onnx"), ("blendshapes", "bs.onnx")):
            result = run_tool("check_onnx_interface.py", kind, self.path(name), self.path("out"))
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertTrue(os.path.exists(self.path("out")))

    def test_refuses_a_model_with_another_interface(self):
        # The default 468-point model has a 192-pixel input and 1,404 values.
        save_model(self.path("lm.onnx"), [("input_12", [1, 192, 192, 3])],
                   [("Identity", [1, 1, 1, 1404]), ("Identity_1", [1, 1, 1, 1])])
        result = run_tool("check_onnx_interface.py", "landmarks", self.path("lm.onnx"),
                          self.path("out"))
        self.assertFails(result, "input input_12 has shape [1, 192, 192, 3]")
        self.assertFalse(os.path.exists(self.path("out")))
        save_model(self.path("bs.onnx"), [("points", [1, 146, 2])], [("out", [50])])
        result = run_tool("check_onnx_interface.py", "blendshapes", self.path("bs.onnx"),
                          self.path("out"))
        self.assertFails(result, "no input serving_default_input_points:0")
        self.assertIn("first output holds 50 values", result.stderr)

    def test_refuses_a_file_that_is_not_onnx(self):
        with open(self.path("junk.onnx"), "wb") as f:
            f.write(b"not a model")
        result = run_tool("check_onnx_interface.py", "blendshapes", self.path("junk.onnx"),
                          self.path("out"))
        self.assertFails(result, "not a readable ONNX model")


class Embed(ToolTest):
    def test_refuses_bad_names_and_missing_files(self):
        self.assertFails(run_tool("embed.py", self.path("a.cpp"), "Bad-Name=x"), "bad argument")
        self.assertFails(run_tool("embed.py", self.path("a.cpp"), "blob=" + self.path("none")),
                         "no such file")
        self.assertFalse(os.path.exists(self.path("a.cpp")))


def varint(value):
    out = b""
    while True:
        byte = value & 0x7F
        value >>= 7
        if value:
            out += bytes([byte | 0x80])
        else:
            return out + bytes([byte])


if __name__ == "__main__":
    unittest.main()
