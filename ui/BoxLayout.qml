pragma Singleton
import QtQml

// The box layout of the sheets: a row or a column of cells with paddings at
// both ends and a spacing between cells. Qt Quick Layouts of this Qt have no
// stretch factors, so the sheets place their cells with these functions.
//
// A cell is {minimum, preferred, maximum, stretch}; a missing minimum reads
// as 0, a missing preferred as the minimum, a missing maximum as Infinity and
// a missing stretch as 0. A maximum below the minimum wins (the cell is cut).
QtObject {
    function _bounds(cell) {
        const maximum = cell.maximum === undefined ? Infinity : cell.maximum
        const minimum = Math.min(cell.minimum === undefined ? 0 : cell.minimum, maximum)
        const preferred = cell.preferred === undefined ? minimum : cell.preferred
        return {
            minimum: minimum,
            maximum: maximum,
            start: Math.max(minimum, Math.min(preferred, maximum)),
            stretch: Math.max(0, cell.stretch === undefined ? 0 : cell.stretch),
        }
    }

    // The sizes of `cells` sharing `length`. Each starts at its preferred size
    // within its bounds; what is left over or missing goes to the cells that
    // can still grow or shrink, in proportion to their stretch factors, equally
    // when all of theirs are 0. A cell that would pass a bound stops there and
    // the rest is shared again among the others.
    function sizes(cells, length) {
        const cell = cells.map(_bounds)
        const size = cell.map(c => c.start)
        let rest = length - size.reduce((a, b) => a + b, 0)
        for (;;) {
            const grow = rest > 0
            const open = []
            for (let i = 0; i < cell.length; ++i) {
                if (grow ? size[i] < cell[i].maximum : size[i] > cell[i].minimum)
                    open.push(i)
            }
            if (Math.abs(rest) < 1e-9 || open.length === 0)
                return size
            const stretchSum = open.reduce((a, i) => a + cell[i].stretch, 0)
            const weight = i => stretchSum > 0 ? cell[i].stretch / stretchSum : 1 / open.length
            // Cells that would pass a bound take it first; the others wait for the next round.
            let bounded = false
            for (const i of open) {
                const bound = grow ? cell[i].maximum : cell[i].minimum
                const wanted = size[i] + rest * weight(i)
                if (grow ? wanted >= bound : wanted <= bound) {
                    bounded = true
                    rest -= bound - size[i]
                    size[i] = bound
                }
            }
            if (bounded)
                continue
            for (const i of open)
                size[i] += rest * weight(i)
            return size
        }
    }

    // The length a box asks for: its paddings, spacings and the cells'
    // preferred sizes within their bounds.
    function preferredLength(cells, paddingStart, paddingEnd, spacing) {
        const gaps = Math.max(0, cells.length - 1) * spacing
        return cells.reduce((sum, c) => sum + _bounds(c).start, paddingStart + paddingEnd + gaps)
    }

    // Lays `cells` out along a box `length` long: [{position, size}] in their
    // order, from the start padding.
    function place(cells, length, paddingStart, paddingEnd, spacing) {
        const gaps = Math.max(0, cells.length - 1) * spacing
        const size = sizes(cells, length - paddingStart - paddingEnd - gaps)
        const placed = []
        let position = paddingStart
        for (const s of size) {
            placed.push({ position: position, size: s })
            position += s + spacing
        }
        return placed
    }
}
