import QtQuick
import QtTest
import Talvor

TestCase {
    name: "BoxLayout"

    function init() { failOnWarning(/.*/) }

    function test_sizes_data() {
        const inf = Infinity
        return [
            { tag: "preferred sizes fit exactly", length: 30,
              cells: [{ preferred: 10 }, { preferred: 20 }], sizes: [10, 20] },
            { tag: "no stretch anywhere: the rest in equal parts", length: 90,
              cells: [{ preferred: 10 }, { preferred: 20 }, { preferred: 0 }], sizes: [30, 40, 20] },
            { tag: "by stretch factor; a cell without stretch takes nothing", length: 100,
              cells: [{ preferred: 10, stretch: 1 }, { preferred: 10, stretch: 3 }, { preferred: 20 }],
              sizes: [25, 55, 20] },
            { tag: "a cell stops at its maximum, the others share the rest again", length: 100,
              cells: [{ preferred: 10, maximum: 20 }, { preferred: 10 }, { preferred: 10 }],
              sizes: [20, 40, 40] },
            { tag: "stretched cells at their maximum: the rest in equal parts to the others", length: 100,
              cells: [{ preferred: 6, maximum: 6, stretch: 1 }, { preferred: 10 }, { preferred: 20 }],
              sizes: [6, 42, 52] },
            { tag: "an unbounded stretched cell takes all", length: 100,
              cells: [{ preferred: 10 }, { preferred: 6, maximum: 6, stretch: 1 }, { preferred: 0, stretch: 1 }],
              sizes: [10, 6, 84] },
            { tag: "every cell at its maximum: space is left", length: 100,
              cells: [{ preferred: 10, maximum: 20 }, { preferred: 10, maximum: 30 }], sizes: [20, 30] },
            { tag: "too little: equal shrinking toward the minimums", length: 40,
              cells: [{ minimum: 10, preferred: 30 }, { minimum: 0, preferred: 30 }], sizes: [20, 20] },
            { tag: "too little: a cell stops at its minimum", length: 40,
              cells: [{ minimum: 25, preferred: 30 }, { minimum: 0, preferred: 30 }], sizes: [25, 15] },
            { tag: "shrinking by stretch factor", length: 40,
              cells: [{ preferred: 30, stretch: 1 }, { preferred: 30, stretch: 3 }], sizes: [25, 15] },
            { tag: "far too little: every cell at its minimum", length: 10,
              cells: [{ minimum: 20, preferred: 30 }, { minimum: 5, preferred: 30 }], sizes: [20, 5] },
            { tag: "preferred clamped into the bounds first", length: 30,
              cells: [{ minimum: 15, preferred: 5 }, { preferred: 50, maximum: 15 }], sizes: [15, 15] },
            { tag: "a maximum below the minimum wins", length: 400,
              cells: [{ minimum: 600, preferred: 600, maximum: 220 }, { preferred: 0, stretch: 1 }],
              sizes: [220, 180] },
            { tag: "missing fields: minimum 0, no maximum, no stretch", length: 10,
              cells: [{}, {}], sizes: [5, 5] },
            { tag: "no cells", length: 50, cells: [], sizes: [] },
            { tag: "infinity as a maximum", length: 50,
              cells: [{ preferred: 10, maximum: inf }], sizes: [50] },
        ]
    }
    function test_sizes(data) {
        const sizes = BoxLayout.sizes(data.cells, data.length)
        compare(sizes.length, data.sizes.length)
        for (let i = 0; i < sizes.length; ++i)
            fuzzyCompare(sizes[i], data.sizes[i], 1e-9)
    }

    function test_place_and_preferred_length() {
        const cells = [{ preferred: 20 }, { minimum: 6, preferred: 6, maximum: 6, stretch: 1 }, { preferred: 10 }]
        // Paddings 28 and 28, spacing 14.
        compare(BoxLayout.preferredLength(cells, 28, 28, 14), 28 + 20 + 14 + 6 + 14 + 10 + 28)
        compare(BoxLayout.preferredLength([], 28, 28, 14), 56)
        const placed = BoxLayout.place(cells, 120 + 20, 28, 28, 14)
        compare(placed.map(p => p.position), [28, 28 + 30 + 14, 28 + 30 + 14 + 6 + 14])
        compare(placed.map(p => p.size), [30, 6, 20])
        // A row without paddings: 12 between cells.
        const row = BoxLayout.place([{ preferred: 40 }, { preferred: 100 }], 424, 0, 0, 12)
        compare(row.map(p => p.position), [0, 40 + 136 + 12])
        compare(row.map(p => p.size), [176, 236])
    }
}
