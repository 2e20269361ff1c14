import QtQuick
import QtTest

// Learning, cancelling and removing controller buttons on the Controller page
// of the set-up shell's window: the real handlers and worker, a fake X-Plane
// whose joystick button array the test presses, and settings.json.
TestCase {
    id: testCase
    name: "ControllerLearning"
    when: windowShown

    readonly property string glance: "tracker.glance.toggle"
    readonly property string savePov: "camera.save.temp"

    // One shell for the file: the rig ends it with the test engine, once no
    // script holds its objects any more.
    function initTestCase() {
        open([{ command: glance, button: 9 }])
    }
    function init() {
        failOnWarning(/.*/)
    }

    function open(mappings) {
        verify(rig.start(mappings))
        const w = rig.window
        w.visible = true
        w.requestActivate()
        tryVerify(() => w.active, 10000)
        rig.state.settings_page = 1
        rig.state.settings_open = true
        tryVerify(() => rig.state.sim_connected, 30000, "linked to the fake X-Plane")
        tryVerify(() => row("Save POV") !== null, 10000)
        // The sheet has slid in.
        tryVerify(() => part("ControllerPageScroll").mapToItem(w.contentItem, 0, 0).x >= 220, 5000)
        // A press on an empty spot gives the window's key handler the focus.
        mouseClick(w.contentItem, 10, 10)
        tryVerify(() => part("keyHandler").activeFocus)
    }
    function part(name) { return findChild(rig.window.contentItem, name) }
    // The row showing `label`: rows are made anew with every rebuild.
    function row(label) {
        const rows = rig.state.command_rows
        for (let i = 0; rows && i < rows.count; ++i) {
            const r = part("CommandRow" + i)
            if (r && r.row.label === label)
                return r
        }
        return null
    }
    function control(label, name) {
        const r = row(label)
        const loader = r ? findChild(r, name + "Loader") : null
        return loader ? loader.item : null
    }
    // Scrolls the page so that `item` stands in the window, then lets it draw.
    function settled(item) {
        if (isPolishScheduled(item))
            return false
        for (let i = 0; i < item.children.length; ++i) {
            if (!settled(item.children[i]))
                return false
        }
        return true
    }
    // The page's layout may still be settling after a rebuild: scroll until it stays.
    function reveal(item) {
        const scroll = part("ControllerPageScroll")
        const content = rig.window.contentItem
        tryVerify(() => {
            if (!settled(part("ControllerPageColumn")))
                return false
            const top = item.mapToItem(scroll.contentItem, 0, 0).y
            scroll.contentY = Math.max(0, Math.min(top - 200, scroll.contentHeight - scroll.height))
            const y = item.mapToItem(content, 0, 0).y
            return y >= 0 && y + item.height <= content.height
        }, 5000, "scrolled into the window")
        waitForRendering(content)
        return item
    }
    function buttonOf(label) { const r = row(label); return r ? r.row.button : undefined }
    function mappingsAre(expected) {
        const saved = rig.saved_mappings()
        if (saved === null || saved === undefined || saved.length !== expected.length)
            return false
        return expected.every((m, i) => saved[i].command === m.command && saved[i].button === m.button)
    }

    function test_learn_cancel_remove_and_clear_all() {
        compare(buttonOf("Enable/Disable Glance Mode"), "Button 9")
        compare(buttonOf("Save POV"), "")

        mouseClick(findChild(reveal(control("Save POV", "LearnButton")), "button"))
        tryVerify(() => row("Save POV") && row("Save POV").row.learning)
        verify(control("Save POV", "LearnPrompt") !== null)

        rig.set_button(9, 1)
        tryVerify(() => buttonOf("Save POV") === "Button 9", 10000, "button 9 learned")
        compare(row("Save POV").row.learning, false)
        compare(buttonOf("Enable/Disable Glance Mode"), "")
        verify(control("Enable/Disable Glance Mode", "LearnButton") !== null)
        tryVerify(() => mappingsAre([{ command: savePov, button: 9 }]), 10000, "settings.json")
        compare(rig.state.glance_active, false)

        // "Cancel" keeps the button it had.
        rig.set_button(9, 0)
        rig.state.controller_learn(savePov)
        tryVerify(() => control("Save POV", "LearnCancelButton") !== null)
        compare(buttonOf("Save POV"), "Button 9")
        mouseClick(reveal(control("Save POV", "LearnCancelButton")))
        tryVerify(() => control("Save POV", "CommandRowValue") !== null)
        compare(control("Save POV", "CommandRowValue").text, "Button 9")
        compare(rig.state.learning_action, "")

        // "✕" removes it, from the file too.
        mouseClick(findChild(reveal(control("Save POV", "UnassignButton")), "touch"))
        tryVerify(() => buttonOf("Save POV") === "")
        tryVerify(() => mappingsAre([]), 10000, "settings.json without mappings")
        compare(rig.state.controller_has_mappings, false)
        compare(rig.state.glance_active, false)

        // Two buttons again, then "Clear All Assignments" removes both.
        rig.state.controller_learn(savePov)
        rig.set_button(3, 1)
        tryVerify(() => buttonOf("Save POV") === "Button 3", 10000, "button 3 learned")
        rig.set_button(3, 0)
        rig.state.controller_learn(glance)
        rig.set_button(9, 1)
        tryVerify(() => buttonOf("Enable/Disable Glance Mode") === "Button 9", 10000, "button 9 learned")
        rig.set_button(9, 0)
        tryVerify(() => mappingsAre([{ command: savePov, button: 3 }, { command: glance, button: 9 }]), 10000)
        const clearAll = part("ClearAllAssignmentsButtonLoader").item
        verify(clearAll !== null)
        mouseClick(findChild(reveal(clearAll), "label"))
        tryVerify(() => rig.state.controller_has_mappings === false)
        compare(buttonOf("Save POV"), "")
        compare(buttonOf("Enable/Disable Glance Mode"), "")
        tryVerify(() => mappingsAre([]), 10000, "settings.json without mappings")
        tryVerify(() => part("ClearAllAssignmentsButtonLoader").item === null)
        compare(rig.state.glance_active, false)
    }
}
