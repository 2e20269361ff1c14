#!/usr/bin/python3
"""Converts a float TFLite image model into an ONNX model (opset 15).

Handles the operators of the face detector and face landmark models: 2-D and
depthwise convolutions, max pooling, padding, additions, ReLU and PReLU,
concatenation, reshapes and half-float weights behind DEQUANTIZE. Image
tensors are NHWC in TFLite and NCHW inside the ONNX graph; the model's inputs
and outputs keep TFLite's layout and shapes, so callers see the same tensors.

The graph is written so that ONNX Runtime's CPU provider keeps it in its
blocked channel layout from the first convolution to the outputs, with no
reorder between layers: that layout takes only convolutions, pooling, Relu,
Add (of two blocked tensors) and channel Concat, on channel counts that are
whole blocks. So image tensors carry zero channels up to a multiple of
CHANNEL_BLOCK, PReLU is x + (1 - slope) * Relu(-x) with both scalings as 1x1
depthwise convolutions, and zero channels added by PAD are a 1x1 convolution
that copies the channels it keeps (where such a copy meets a convolution in a
residual sum, the convolution is split instead: split_padded_residuals). Each
gives the plain operators' values but for rounding: the runtime adds up a
convolution's terms in another order, and PReLU's negative side is a
difference of two roundings.

usage: tflite_to_onnx.py IN.tflite OUT.onnx [--input NAME] [--outputs NAME...]
                         [--doc TEXT] [--plain]
--input renames the single graph input, --outputs renames the graph outputs
in the model's order. --plain writes the model's operators as they are:
PRelu, Pad and no added channels (the tests compare the two forms).
"""
import argparse
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

import tflite_reader as tfl

OPSET = 15
IR_VERSION = 8
TO_NCHW = [0, 3, 1, 2]
TO_NHWC = [0, 2, 3, 1]
NHWC_AXIS_IN_NCHW = {0: 0, 1: 2, 2: 3, 3: 1}
# The runtime's channel block: 8 floats with AVX2. (With AVX-512 it is 16,
# but padding to 16 made the detector slower on an AVX2 machine.)
CHANNEL_BLOCK = 8

# ActivationFunctionType
ACT_NONE, ACT_RELU, ACT_RELU_N1_TO_1, ACT_RELU6, ACT_TANH = 0, 1, 2, 3, 4
# Padding
SAME, VALID = 0, 1


class ConversionError(Exception):
    pass


class Value:
    """One converted TFLite tensor: its ONNX name, whether it is held NCHW and
    how many channels it is held with (the model's own, then zeros); None
    when it has no added channels."""

    def __init__(self, name, nchw=False, held=None):
        self.name = name
        self.nchw = nchw
        self.held = held


def whole_blocks(channels):
    return -(-channels // CHANNEL_BLOCK) * CHANNEL_BLOCK


def pad_axis(array, axis, size):
    """`array` with zeros appended along `axis` up to `size`."""
    widths = [(0, 0)] * array.ndim
    widths[axis] = (0, size - array.shape[axis])
    return np.pad(array, widths)


class Converter:
    def __init__(self, graph, plain=False):
        self.g = graph
        self.plain = plain
        self.nodes = []
        self.initializers = []
        self.values = {}        # TFLite tensor index -> Value
        self.constants = {}     # TFLite tensor index -> float32/int array, folded
        self.used_names = set()
        self.nhwc_cache = {}
        self.exact_cache = {}

    # ---- naming and emitting -------------------------------------------------
    def fresh(self, base):
        base = "".join(c if c.isalnum() or c in "_/.:" else "_" for c in base) or "t"
        name, n = base, 1
        while name in self.used_names:
            n += 1
            name = f"{base}_{n}"
        self.used_names.add(name)
        return name

    def emit(self, op_type, inputs, base, **attrs):
        out = self.fresh(base)
        self.nodes.append(helper.make_node(op_type, inputs, [out], name=out, **attrs))
        return out

    def initializer(self, array, base):
        name = self.fresh(base)
        self.initializers.append(numpy_helper.from_array(np.ascontiguousarray(array), name))
        return name

    # ---- tensors -------------------------------------------------------------
    def tensor(self, index):
        return self.g.tensors[index]

    def constant(self, index):
        """The folded value of a constant tensor, or None for activations."""
        if index in self.constants:
            return self.constants[index]
        data = self.tensor(index).data
        if data is None:
            return None
        if data.dtype == np.float16:
            data = data.astype(np.float32)
        self.constants[index] = data
        return data

    def value(self, index):
        """The ONNX Value of a tensor; constants become initializers, held NHWC."""
        if index not in self.values:
            data = self.constant(index)
            if data is None:
                raise ConversionError(f"tensor {self.tensor(index).name} is used before it is made")
            self.values[index] = Value(self.initializer(data, self.tensor(index).name))
        return self.values[index]

    def as_nchw(self, index, exact=False):
        """The tensor NCHW; with its added channels unless `exact`."""
        if len(self.tensor(index).shape) != 4:
            raise ConversionError(f"tensor {self.tensor(index).name} is not an image tensor")
        data = self.constant(index)
        if data is not None:
            return self.initializer(data.transpose(TO_NCHW), self.tensor(index).name + "_nchw")
        v = self.value(index)
        if v.nchw:
            return self.exact(index) if exact else v.name
        return self.emit("Transpose", [v.name], self.tensor(index).name + "_nchw", perm=TO_NCHW)

    def exact(self, index):
        """An NCHW tensor without its added channels."""
        v = self.value(index)
        if v.held is None:
            return v.name
        if v.name not in self.exact_cache:
            base = self.tensor(index).name
            channels = self.tensor(index).shape[3]
            self.exact_cache[v.name] = self.emit(
                "Slice", [v.name, self.initializer(np.array([0], np.int64), base + "_from"),
                          self.initializer(np.array([channels], np.int64), base + "_to"),
                          self.initializer(np.array([1], np.int64), base + "_axis")],
                base + "_exact")
        return self.exact_cache[v.name]

    def held(self, index):
        """The channel count an NCHW tensor is held with."""
        v = self.value(index)
        return v.held if v.held is not None else self.tensor(index).shape[3]

    def as_nhwc(self, index):
        v = self.value(index)
        if not v.nchw:
            return v.name
        if v.name not in self.nhwc_cache:
            self.nhwc_cache[v.name] = self.emit("Transpose", [self.exact(index)],
                                                self.tensor(index).name + "_nhwc", perm=TO_NHWC)
        return self.nhwc_cache[v.name]

    def broadcast_operand(self, index, other_nchw, held=None, channels=None):
        """An operand of an element-wise op whose other side is NCHW (or not);
        `held`: the NCHW side's channel count with its added channels, and
        `channels` without them (held None: exact tensors). A constant is
        spread over the model's channels and padded with zeros, so the added
        channels stay zero (0 + 0, 0 * 0); one broadcast over all held
        channels would fill them."""
        data = self.constant(index)
        if data is not None and other_nchw:
            if data.ndim > 4:
                raise ConversionError(f"constant {self.tensor(index).name} has rank {data.ndim}")
            # Broadcasting aligns trailing axes: an NHWC constant [.., W, C] or
            # [C] must become [C, 1, 1] (or [.., C, H, W]) to line up with NCHW.
            full = data.reshape([1] * (4 - data.ndim) + list(data.shape)).transpose(TO_NCHW)
            if held is not None and held != channels:
                full = np.broadcast_to(full, full.shape[:1] + (channels,) + full.shape[2:])
                full = pad_axis(full, 1, held)
            return self.initializer(full, self.tensor(index).name + "_nchw")
        v = self.value(index)
        if v.nchw == other_nchw:
            return self.exact(index) if v.nchw and held is None else v.name
        return self.as_nchw(index) if other_nchw else self.as_nhwc(index)

    def common_held(self, indices, channels):
        """The channel count the NCHW image operands share with their added
        channels, or None (they are then used exact, and broadcast) when
        those counts differ or an operand has fewer than the result's
        `channels`: a 1-channel tensor held with zeros up to a block must not
        meet another's channels channel by channel."""
        operands = [i for i in indices if self.constant(i) is None]
        counts = {self.held(i) if self.value(i).nchw else self.tensor(i).shape[-1]
                  for i in operands}
        own = {self.tensor(i).shape[-1] for i in operands}
        return counts.pop() if len(counts) == 1 and own == {channels} else None

    def set_output(self, op, name, nchw, held=None):
        channels = self.tensor(op.outputs[0]).shape[-1] if nchw else None
        self.values[op.outputs[0]] = Value(name, nchw, held if held != channels else None)

    def out_channels(self, channels):
        """The channel count an image tensor of `channels` is held with."""
        return channels if self.plain else whole_blocks(channels)

    # ---- helpers ------------------------------------------------------------
    def activation(self, name, act, base):
        if act == ACT_NONE:
            return name
        if act == ACT_RELU:
            return self.emit("Relu", [name], base + "_relu")
        if act in (ACT_RELU6, ACT_RELU_N1_TO_1):
            lo, hi = (0.0, 6.0) if act == ACT_RELU6 else (-1.0, 1.0)
            return self.emit("Clip", [name, self.initializer(np.array(lo, np.float32), base + "_lo"),
                                      self.initializer(np.array(hi, np.float32), base + "_hi")],
                             base + "_clip")
        if act == ACT_TANH:
            return self.emit("Tanh", [name], base + "_tanh")
        raise ConversionError(f"{base}: fused activation {act} is not supported")

    @staticmethod
    def spatial_pads(padding, in_hw, kernel_hw, stride_hw, dilation_hw=(1, 1)):
        """ONNX pads [top, left, bottom, right]; SAME puts the odd pixel at the end."""
        if padding == VALID:
            return [0, 0, 0, 0]
        begin, end = [], []
        for size, k, s, d in zip(in_hw, kernel_hw, stride_hw, dilation_hw):
            effective = (k - 1) * d + 1
            out = -(-size // s)
            total = max((out - 1) * s + effective - size, 0)
            begin.append(total // 2)
            end.append(total - total // 2)
        return begin + end

    def input_hw(self, op):
        shape = self.tensor(op.inputs[0]).shape
        if len(shape) != 4:
            raise ConversionError(f"{op.name}: input is not NHWC")
        return shape[1], shape[2]

    def out_base(self, op):
        return self.tensor(op.outputs[0]).name

    # ---- operators ----------------------------------------------------------
    def op_DEQUANTIZE(self, op):
        data = self.constant(op.inputs[0])
        if data is not None:
            self.constants[op.outputs[0]] = data.astype(np.float32)
            return
        v = self.value(op.inputs[0])
        self.pass_through(op, self.emit("Cast", [v.name], self.out_base(op), to=TensorProto.FLOAT), v)

    def conv(self, op, depthwise):
        x, w_index = op.inputs[0], op.inputs[1]
        weights = self.constant(w_index)
        if weights is None:
            raise ConversionError(f"{op.name}: weights are not constant")
        padding, stride_w, stride_h = op.option(0, tfl.N.Int8Flags), op.option(1), op.option(2)
        channels = self.tensor(x).shape[3]
        bias = None
        if len(op.inputs) > 2 and op.inputs[2] >= 0:
            bias = self.constant(op.inputs[2])
            if bias is None:
                raise ConversionError(f"{op.name}: bias is not constant")
            bias = bias.astype(np.float32)
        if depthwise:
            act = op.option(4, tfl.N.Int8Flags)
            dil_w, dil_h = op.option(5, default=1), op.option(6, default=1)
            # [1, KH, KW, C*M] -> [C*M, 1, KH, KW], one group per input channel
            kernel = weights.transpose(3, 0, 1, 2)
            if kernel.shape[0] == channels:
                # One output a channel: the added channels stay zero channels,
                # and the output has the channels its input is held with.
                x_name = self.as_nchw(x)
                group = held = self.held(x) if self.value(x).nchw else channels
            else:
                # M outputs a channel. Each of the C groups makes an equal
                # share of the outputs, so added output channels would move
                # outputs onto other input channels: held exact.
                x_name, group = self.as_nchw(x, exact=True), channels
                held = kernel.shape[0]
        else:
            act = op.option(3, tfl.N.Int8Flags)
            dil_w, dil_h = op.option(4, default=1), op.option(5, default=1)
            # [O, KH, KW, I] -> [O, I, KH, KW]; no weight reads an added channel.
            kernel = weights.transpose(0, 3, 1, 2)
            x_name = self.as_nchw(x)
            if self.value(x).nchw:
                kernel = pad_axis(kernel, 1, self.held(x))
            group = 1
            held = self.out_channels(kernel.shape[0])
        kernel = pad_axis(kernel, 0, held)
        kh, kw = kernel.shape[2], kernel.shape[3]
        base = self.out_base(op)
        inputs = [x_name, self.initializer(kernel, base + "_w")]
        if bias is not None:
            inputs.append(self.initializer(pad_axis(bias, 0, held), base + "_b"))
        pads = self.spatial_pads(padding, self.input_hw(op), (kh, kw), (stride_h, stride_w),
                                 (dil_h, dil_w))
        out = self.emit("Conv", inputs, base, kernel_shape=[kh, kw], strides=[stride_h, stride_w],
                        dilations=[dil_h, dil_w], pads=pads, group=group)
        # Every supported activation keeps 0 at 0, so added channels stay zero.
        self.set_output(op, self.activation(out, act, base), True, held)

    def op_CONV_2D(self, op):
        self.conv(op, depthwise=False)

    def op_DEPTHWISE_CONV_2D(self, op):
        self.conv(op, depthwise=True)

    def pass_through(self, op, name, v):
        """The output of an op that keeps its input's layout and channels."""
        self.values[op.outputs[0]] = Value(name, v.nchw, v.held)

    def op_MAX_POOL_2D(self, op):
        padding, stride_w, stride_h = op.option(0, tfl.N.Int8Flags), op.option(1), op.option(2)
        fw, fh, act = op.option(3), op.option(4), op.option(5, tfl.N.Int8Flags)
        base = self.out_base(op)
        pads = self.spatial_pads(padding, self.input_hw(op), (fh, fw), (stride_h, stride_w))
        x = op.inputs[0]
        out = self.emit("MaxPool", [self.as_nchw(x)], base, kernel_shape=[fh, fw],
                        strides=[stride_h, stride_w], pads=pads)
        self.set_output(op, self.activation(out, act, base), True,
                        self.held(x) if self.value(x).nchw else None)

    def binary(self, op, onnx_op, act):
        a, b = op.inputs[0], op.inputs[1]
        image = any(self.values.get(i) is not None and self.values[i].nchw for i in (a, b))
        channels = self.tensor(op.outputs[0]).shape[-1]
        held = self.common_held((a, b), channels) if image else None
        base = self.out_base(op)
        out = self.emit(onnx_op, [self.broadcast_operand(a, image, held, channels),
                                  self.broadcast_operand(b, image, held, channels)], base)
        self.set_output(op, self.activation(out, act, base), image, held)

    def op_ADD(self, op):
        self.binary(op, "Add", op.option(0, tfl.N.Int8Flags))

    def op_MUL(self, op):
        self.binary(op, "Mul", op.option(0, tfl.N.Int8Flags))

    def op_RELU(self, op):
        v = self.value(op.inputs[0])
        self.pass_through(op, self.emit("Relu", [v.name], self.out_base(op)), v)

    def op_PRELU(self, op):
        x = op.inputs[0]
        v = self.value(x)
        base = self.out_base(op)
        slope = self.constant(op.inputs[1])
        channels = self.tensor(x).shape[3]
        per_channel = slope is not None and slope.size == channels and slope.shape[-1] == channels
        if self.plain or not v.nchw or not per_channel:
            held = self.common_held((x,), channels) if v.nchw else None
            self.pass_through(op, self.emit("PRelu", [v.name, self.broadcast_operand(
                op.inputs[1], v.nchw, held, channels)], base), v)
            return
        # x + (1 - slope) * Relu(-x): x where x > 0, else x - (1 - slope) * x,
        # which is slope * x but for one rounding of the sum. The scaling and
        # the addition make one convolution with the runtime's fused sum.
        held = self.held(x)
        column = lambda a: self.initializer(
            pad_axis(a.astype(np.float32), 0, held).reshape(held, 1, 1, 1), base + "_scale")
        depthwise = dict(kernel_shape=[1, 1], group=held)
        flipped = self.emit("Relu", [self.emit("Conv", [v.name, column(-np.ones(channels))],
                                               base + "_flip", **depthwise)], base + "_flip_relu")
        negative = self.emit("Conv", [flipped, column(1 - slope.reshape(-1))], base + "_neg",
                             **depthwise)
        self.pass_through(op, self.emit("Add", [negative, v.name], base), v)

    def op_PAD(self, op):
        paddings = self.constant(op.inputs[1])
        if paddings is None:
            raise ConversionError(f"{op.name}: paddings are not constant")
        paddings = np.asarray(paddings, np.int64).reshape(-1, 2)
        x = op.inputs[0]
        v = self.value(x)
        base = self.out_base(op)
        if v.nchw and not self.plain and paddings.shape[0] == 4 and not paddings[:3].any() \
                and paddings[3, 0] == 0:
            # Zero channels at the end: a 1x1 convolution that copies the
            # channels there are (1 * x plus zeros is x).
            channels = self.tensor(x).shape[3]
            held = self.out_channels(channels + int(paddings[3, 1]))
            copy = np.zeros((held, self.held(x), 1, 1), np.float32)
            copy[np.arange(channels), np.arange(channels)] = 1
            out = self.emit("Conv", [v.name, self.initializer(copy, base + "_copy")], base,
                            kernel_shape=[1, 1])
            self.set_output(op, out, True, held)
            return
        if v.nchw:
            paddings = paddings[TO_NCHW]
        pads = np.concatenate([paddings[:, 0], paddings[:, 1]]).astype(np.int64)
        name = self.as_nchw(x, exact=True) if v.nchw else v.name
        out = self.emit("Pad", [name, self.initializer(pads, base + "_pads")], base,
                        mode="constant")
        self.set_output(op, out, v.nchw)

    def op_RESHAPE(self, op):
        shape = np.array(self.tensor(op.outputs[0]).shape, np.int64)
        base = self.out_base(op)
        out = self.emit("Reshape", [self.as_nhwc(op.inputs[0]),
                                    self.initializer(shape, base + "_shape")], base)
        self.set_output(op, out, False)

    def op_CONCATENATION(self, op):
        axis, act = op.option(0), op.option(1, tfl.N.Int8Flags)
        rank = len(self.tensor(op.outputs[0]).shape)
        axis = axis + rank if axis < 0 else axis
        image = rank == 4 and all(self.value(i).nchw for i in op.inputs)
        if image:
            names, axis = [self.exact(i) for i in op.inputs], NHWC_AXIS_IN_NCHW[axis]
        else:
            names = [self.as_nhwc(i) for i in op.inputs]
        base = self.out_base(op)
        out = self.emit("Concat", names, base, axis=axis)
        self.set_output(op, self.activation(out, act, base), image)

    # ---- padded residuals -----------------------------------------------------
    def split_padded_residuals(self, outputs):
        """conv(y) + copy(x), x padded with zero channels, becomes the
        convolution's first rows (as many as x holds) plus x, beside its other
        rows, joined by Concat (which the runtime keeps blocked too), or just
        plus x where x already holds as many channels. The sum fuses into the
        first convolution, and the copying convolution, as costly as the
        block's own 1x1 convolution, is gone. A Relu after the sum goes on
        each part (it acts on each channel alone)."""
        weights = {t.name: t for t in self.initializers}
        made_by = {n.output[0]: n for n in self.nodes}
        readers = {}
        for n in self.nodes:
            for name in n.input:
                readers.setdefault(name, []).append(n)
        only_read_by = lambda name, node: name not in outputs and readers.get(name) == [node]
        replace, drop = {}, set()
        for add in self.nodes:
            if add.op_type != "Add":
                continue
            for conv_out, copy_out in (add.input, reversed(add.input)):
                copy, conv = made_by.get(copy_out), made_by.get(conv_out)
                if not (copy and conv and copy.op_type == "Conv" and conv.op_type == "Conv"
                        and copy.input[1].endswith("_copy") and only_read_by(copy_out, add)
                        and only_read_by(conv_out, add)
                        and all(a.name != "group" or a.i == 1 for a in conv.attribute)):
                    continue
                kept = numpy_helper.to_array(weights[copy.input[1]]).shape[1]
                kernel = numpy_helper.to_array(weights[conv.input[1]])
                if kept == kernel.shape[0]:
                    # Padded within its last block: x already holds the zeros.
                    add.input[list(add.input).index(copy_out)] = copy.input[0]
                    drop.add(id(copy))
                    break
                bias = numpy_helper.to_array(weights[conv.input[2]]) if len(conv.input) > 2 else None
                relu = readers.get(add.output[0], [])
                relu = relu[0] if len(relu) == 1 and relu[0].op_type == "Relu" \
                    and add.output[0] not in outputs else None
                attrs = {a.name: helper.get_attribute_value(a) for a in conv.attribute}
                parts = []
                for rows, tag in ((slice(0, kept), "_lo"), (slice(kept, None), "_hi")):
                    inputs = [conv.input[0], self.initializer(kernel[rows], conv.name + tag + "_w")]
                    if bias is not None:
                        inputs.append(self.initializer(bias[rows], conv.name + tag + "_b"))
                    out = self.fresh(conv.name + tag)
                    parts.append(helper.make_node("Conv", inputs, [out], name=out, **attrs))
                lo, hi = parts[0].output[0], parts[1].output[0]
                summed = self.fresh(add.name + "_lo")
                tail = [helper.make_node("Add", [lo, copy.input[0]], [summed], name=summed)]
                last = relu or add
                if relu:
                    lo, hi = self.fresh(summed + "_relu"), self.fresh(hi + "_relu")
                    tail += [helper.make_node("Relu", [summed], [lo], name=lo),
                             helper.make_node("Relu", [parts[1].output[0]], [hi], name=hi)]
                else:
                    lo = summed
                tail.append(helper.make_node("Concat", [lo, hi], [last.output[0]],
                                             name=last.name, axis=1))
                replace[id(conv)] = parts
                replace[id(last)] = tail
                drop.update({id(copy), id(add)} - {id(last)})
                break
        self.nodes = [m for n in self.nodes if id(n) not in drop
                      for m in replace.get(id(n), [n])]


    # ---- whole graph ----------------------------------------------------------
    def convert(self, input_names, output_names, doc):
        g = self.g
        if input_names and len(input_names) != len(g.inputs):
            raise ConversionError(f"model has {len(g.inputs)} inputs, {len(input_names)} named")
        if output_names and len(output_names) != len(g.outputs):
            raise ConversionError(f"model has {len(g.outputs)} outputs, {len(output_names)} named")
        final_names = [output_names[n] if output_names else self.tensor(i).name
                       for n, i in enumerate(g.outputs)]
        if len(set(final_names)) != len(final_names):
            raise ConversionError("output names repeat")
        # Reserved first, so no inner tensor takes an output's name.
        self.used_names.update(final_names)
        inputs = []
        for n, index in enumerate(g.inputs):
            t = self.tensor(index)
            if t.type != tfl.FLOAT32:
                raise ConversionError(f"input {t.name} is not float")
            name = input_names[n] if input_names else t.name
            if name in self.used_names:
                raise ConversionError(f"input name {name} is already taken")
            self.used_names.add(name)
            inputs.append(helper.make_tensor_value_info(name, TensorProto.FLOAT, t.shape))
            self.values[index] = Value(name, False)
        for op in g.operators:
            handler = getattr(self, "op_" + op.name, None)
            if op.custom or handler is None:
                raise ConversionError(f"operator {op.name} is not supported")
            handler(op)
        if not self.plain:
            self.split_padded_residuals(set(final_names))
        outputs = []
        for n, index in enumerate(g.outputs):
            t = self.tensor(index)
            name = final_names[n]
            self.nodes.append(helper.make_node("Identity", [self.as_nhwc(index)], [name], name=name))
            outputs.append(helper.make_tensor_value_info(name, TensorProto.FLOAT, t.shape))
        graph = helper.make_graph(self.nodes, "main", inputs, outputs,
                                  used_initializers(self.nodes, self.initializers),
                                  doc_string=doc)
        model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", OPSET)],
                                  producer_name="talvor-tflite-to-onnx")
        model.ir_version = IR_VERSION
        onnx.checker.check_model(model)
        return onnx.shape_inference.infer_shapes(model, strict_mode=True)


def used_initializers(nodes, initializers):
    """The initializers some node reads; the runtime warns about the others."""
    read = {name for node in nodes for name in node.input}
    return [t for t in initializers if t.name in read]


def convert_file(src, dst, input_names=None, output_names=None, doc=None, plain=False):
    with open(src, "rb") as f:
        graph = tfl.read_model(f.read())
    doc = doc if doc is not None else f"converted from {os.path.basename(src)}"
    model = Converter(graph, plain).convert(input_names, output_names, doc)
    tmp = dst + ".tmp"
    onnx.save(model, tmp)
    os.replace(tmp, dst)


def main(argv):
    parser = argparse.ArgumentParser(description="Convert a TFLite image model to ONNX.")
    parser.add_argument("src")
    parser.add_argument("dst")
    parser.add_argument("--input", action="append", default=[], help="new name of the input")
    parser.add_argument("--outputs", nargs="+", default=[], help="new names of the outputs")
    parser.add_argument("--doc", default=None, help="graph doc string")
    parser.add_argument("--plain", action="store_true",
                        help="write PRelu and Pad as they are, with no added channels")
    args = parser.parse_args(argv[1:])
    try:
        convert_file(args.src, args.dst, args.input, args.outputs, args.doc, args.plain)
    except (ConversionError, ValueError, OSError, onnx.checker.ValidationError) as error:
        print(f"tflite_to_onnx: {args.src}: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
