"""Reads the parts of a TFLite model file that the converter needs.

A TFLite file is a FlatBuffer (identifier "TFL3"). Fields are read by their
position in each table, in the order the TFLite schema declares them; fields
added to the schema later sit at higher positions and read as their default
when an older file lacks them.
"""
from dataclasses import dataclass, field

import flatbuffers
import numpy as np
from flatbuffers import number_types as N
from flatbuffers.table import Table

# TensorType
FLOAT32, FLOAT16, INT32, UINT8, INT64 = 0, 1, 2, 3, 4
NUMPY_TYPES = {FLOAT32: np.float32, FLOAT16: np.float16, INT32: np.int32, UINT8: np.uint8,
               INT64: np.int64}

# BuiltinOperator codes the converter knows by name (for messages and dispatch).
OPERATOR_NAMES = {
    0: "ADD", 1: "AVERAGE_POOL_2D", 2: "CONCATENATION", 3: "CONV_2D", 4: "DEPTHWISE_CONV_2D",
    6: "DEQUANTIZE", 9: "FULLY_CONNECTED", 14: "LOGISTIC", 17: "MAX_POOL_2D", 18: "MUL",
    19: "RELU", 21: "RELU6", 22: "RESHAPE", 23: "RESIZE_BILINEAR", 25: "SOFTMAX", 28: "TANH",
    32: "CUSTOM", 34: "PAD", 39: "TRANSPOSE", 40: "MEAN", 41: "SUB", 42: "DIV", 43: "SQUEEZE",
    54: "PRELU", 60: "PADV2", 97: "RESIZE_NEAREST_NEIGHBOR",
}


def _field(tab, index):
    """Byte offset of field `index` inside the table, 0 when absent."""
    return tab.Offset(4 + 2 * index)


def _scalar(tab, index, flags, default):
    o = _field(tab, index)
    return tab.Get(flags, tab.Pos + o) if o else default


def _string(tab, index):
    o = _field(tab, index)
    return tab.String(tab.Pos + o).decode("utf-8") if o else ""


def _table(tab, index):
    o = _field(tab, index)
    if not o:
        return None
    return Table(tab.Bytes, tab.Indirect(tab.Pos + o))


def _tables(tab, index):
    o = _field(tab, index)
    if not o:
        return []
    start, count = tab.Vector(o), tab.VectorLen(o)
    return [Table(tab.Bytes, tab.Indirect(start + 4 * i)) for i in range(count)]


def _numbers(tab, index, dtype):
    o = _field(tab, index)
    if not o:
        return np.zeros(0, dtype)
    start, count = tab.Vector(o), tab.VectorLen(o)
    return np.frombuffer(tab.Bytes, dtype=dtype, count=count, offset=start)


@dataclass
class Tensor:
    name: str
    shape: list
    type: int
    data: object = None  # numpy array for constants, None for activations


@dataclass
class Operator:
    code: int          # BuiltinOperator
    custom: str        # custom operator name, "" for builtins
    inputs: list
    outputs: list
    options: object    # flatbuffers Table of the builtin options, or None

    @property
    def name(self):
        return self.custom or OPERATOR_NAMES.get(self.code, f"builtin {self.code}")

    def option(self, index, flags=N.Int32Flags, default=0):
        """Scalar field `index` of the builtin options table."""
        if self.options is None:
            return default
        return _scalar(self.options, index, flags, default)

    def option_ints(self, index):
        if self.options is None:
            return []
        return [int(v) for v in _numbers(self.options, index, "<i4")]


@dataclass
class Graph:
    tensors: list
    inputs: list
    outputs: list
    operators: list = field(default_factory=list)


def read_model(data):
    """The first subgraph of a TFLite file's bytes, as a Graph."""
    buf = bytearray(data)
    if len(buf) < 8 or bytes(buf[4:8]) != b"TFL3":
        raise ValueError("not a TFLite model (no TFL3 identifier)")
    root = Table(buf, flatbuffers.encode.Get(flatbuffers.packer.uoffset, buf, 0))
    # Model: version, operator_codes, subgraphs, description, buffers
    codes = []
    for oc in _tables(root, 1):
        # OperatorCode: deprecated_builtin_code (byte), custom_code, version, builtin_code (int)
        old = _scalar(oc, 0, N.Int8Flags, 0)
        new = _scalar(oc, 3, N.Int32Flags, 0)
        codes.append((max(old, new), _string(oc, 1)))
    buffers = []
    for b in _tables(root, 4):
        # Buffer: data, offset, size (offset/size only for files over 2 GB)
        buffers.append(bytes(_numbers(b, 0, np.uint8)))
    subgraphs = _tables(root, 2)
    if not subgraphs:
        raise ValueError("model has no subgraph")
    sg = subgraphs[0]
    # SubGraph: tensors, inputs, outputs, operators, name
    tensors = []
    for t in _tables(sg, 0):
        # Tensor: shape, type, buffer, name, quantization, is_variable
        shape = [int(v) for v in _numbers(t, 0, "<i4")]
        ttype = _scalar(t, 1, N.Int8Flags, FLOAT32)
        buffer = _scalar(t, 2, N.Uint32Flags, 0)
        raw = buffers[buffer] if buffer < len(buffers) else b""
        data = None
        if raw:
            if ttype not in NUMPY_TYPES:
                raise ValueError(f"tensor {_string(t, 3)}: unsupported constant type {ttype}")
            data = np.frombuffer(raw, dtype=np.dtype(NUMPY_TYPES[ttype]).newbyteorder("<"))
            data = data.reshape(shape).copy()
        tensors.append(Tensor(_string(t, 3), shape, ttype, data))
    graph = Graph(tensors, [int(v) for v in _numbers(sg, 1, "<i4")],
                  [int(v) for v in _numbers(sg, 2, "<i4")])
    for op in _tables(sg, 3):
        # Operator: opcode_index, inputs, outputs, builtin_options_type, builtin_options, ...
        code, custom = codes[_scalar(op, 0, N.Uint32Flags, 0)]
        graph.operators.append(Operator(
            code, custom,
            [int(v) for v in _numbers(op, 1, "<i4")],
            [int(v) for v in _numbers(op, 2, "<i4")],
            _table(op, 4)))
    return graph
