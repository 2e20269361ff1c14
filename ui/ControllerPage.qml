import QtQuick
import QtQuick.Layouts
import Talvor

// The settings sheet's Controller page: the global shortcuts, the remote
// controller switch and, while the controller is on, its command list. The
// page only binds and fires; the shell keeps the shortcut and button lists.
// Parts that follow a condition exist only while it holds (a Loader, hidden
// while inactive, so that it takes no spacing).
//
// The page takes the width its host gives it, up to 760 at the left.
Item {
    id: root

    readonly property real page_width: Math.min(width, 760)
    // The column of cards, 20 in from either side.
    readonly property real content_width: page_width - 40
    readonly property string learn_hint_text: AppState.controller_enabled
        ? "Press Learn next to a command, then press any button on your joystick. Each button can be assigned to only one command."
        : ""
    // Row i is shortcut slot i.
    readonly property var shortcut_labels: ["Start / Pause", "Recenter", "Rebase", "Glance mode",
                                            "Intervention down", "Intervention up", "Intervention reset"]
    readonly property bool has_command_rows: !!AppState.command_rows && AppState.command_rows.count > 0

    // The narrowest the column can be without squeezing a row; only a page
    // narrower than that scrolls sideways. Each row stands 14 inside its card.
    readonly property real column_minimum_width: {
        const rows = [controllerSwitch]
        for (let i = 0; i < shortcutRows.count; ++i) {
            if (shortcutRows.itemAt(i))
                rows.push(shortcutRows.itemAt(i))
        }
        return Math.max(...rows.map(row => row.Layout.minimumWidth + 28))
    }

    implicitWidth: column.implicitWidth + 40
    implicitHeight: column.implicitHeight + 24

    Flickable {
        id: scrollView
        objectName: "ControllerPageScroll"
        width: root.page_width
        height: root.height
        contentWidth: Math.max(root.page_width, root.column_minimum_width)
        contentHeight: column.implicitHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: column
            objectName: "ControllerPageColumn"
            x: 20
            y: 12
            width: root.content_width
            spacing: 22

            ColumnLayout {
                objectName: "GlobalShortcutsGroup"
                spacing: 6
                Layout.fillWidth: true

                SectionHeader { objectName: "ShortcutsHeader"; text: "GLOBAL SHORTCUTS" }
                SectionCard {
                    objectName: "ShortcutsCard"
                    Repeater {
                        id: shortcutRows
                        model: root.shortcut_labels
                        delegate: ShortcutRow {
                            objectName: "ShortcutRow" + model.index
                            label: model.modelData
                            index: model.index
                        }
                    }
                }
                SectionHint {
                    objectName: "ShortcutsHint"
                    text: "Work anywhere, even while X-Plane has the focus. Click a shortcut, then press the keys you want. Escape cancels, Backspace removes it. Function keys can be used on their own; anything else needs Ctrl, Alt (Option on a Mac) or Cmd."
                }
            }

            ColumnLayout {
                objectName: "RemoteControllerGroup"
                spacing: 6
                Layout.fillWidth: true

                SectionHeader { objectName: "RemoteControllerHeader"; text: "REMOTE CONTROLLER" }
                SectionCard {
                    objectName: "ControllerSwitchCard"
                    ToggleSwitch {
                        id: controllerSwitch
                        objectName: "ControllerSwitch"
                        text: "Enable Remote Controller"
                        Layout.fillWidth: true
                        Binding on checked { value: AppState.controller_enabled }
                        onToggled: (on) => {
                            AppState.controller_enabled = on
                            AppState.controller_enabled_toggled(on)
                        }
                    }
                }
                Loader {
                    objectName: "ControllerLearnHintLoader"
                    active: root.learn_hint_text !== ""
                    visible: active
                    Layout.fillWidth: true
                    sourceComponent: Component {
                        SectionHint { objectName: "ControllerLearnHint"; text: root.learn_hint_text }
                    }
                }
            }

            Loader {
                objectName: "CommandToolbarLoader"
                active: AppState.controller_enabled
                visible: active
                Layout.fillWidth: true
                sourceComponent: Component { CommandToolbar { objectName: "CommandToolbar" } }
            }
            Loader {
                objectName: "CommandListEmptyLoader"
                active: AppState.controller_enabled && !root.has_command_rows
                visible: active
                Layout.fillWidth: true
                sourceComponent: Component { CommandListEmpty { objectName: "CommandListEmpty" } }
            }
            Loader {
                objectName: "CommandListLoader"
                active: AppState.controller_enabled
                visible: active
                Layout.fillWidth: true
                sourceComponent: Component { CommandList { objectName: "CommandList" } }
            }
            Loader {
                objectName: "ClearAllAssignmentsButtonLoader"
                active: AppState.controller_enabled && AppState.controller_has_mappings
                visible: active
                Layout.fillWidth: true
                sourceComponent: Component { ClearAllAssignmentsButton { objectName: "ClearAllAssignmentsButton" } }
            }
            Loader {
                objectName: "ControllerStatusTextLoader"
                active: AppState.controller_status_text !== ""
                visible: active
                Layout.fillWidth: true
                sourceComponent: Component { ControllerStatusText { objectName: "ControllerStatusText" } }
            }
        }
    }
}
