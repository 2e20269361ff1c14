import QtQuick
import QtQuick.Layouts
import Talvor

// One command of the list: the category header where a category starts, then
// a card with the command's icon and label and, at the right, one of three
// looks: learning (prompt, Cancel), assigned (button, ✕) or unassigned
// (Learn). The row shows its record; the shell changes it by rebuilding the list.
ColumnLayout {
    id: root
    // The record: button, category, id, label, kind, learning, category_start.
    property var row: ({})
    property int index: -1
    // The whole list, for the next row's record.
    property var rows: null

    readonly property bool learning: !!row.learning
    readonly property bool assigned: !learning && !!row.button
    readonly property bool opens_category: !!row.category_start
    readonly property bool closes_category: {
        if (!rows || index < 0 || index >= rows.count - 1)
            return true
        return !!rows.get(index + 1).category_start
    }
    readonly property var icons: ["camera.svg", "ht.pause.svg", "link.status.svg", "ht.recenter.svg", "ht.rebase.svg",
                                  "ht.glance.svg", "ht.start.svg", "ht.resume.svg", "ht.main.svg"]
    readonly property url icon_source: {
        const kind = row.kind >= 0 && row.kind < icons.length ? row.kind : 0
        return Qt.resolvedUrl("icons/" + icons[kind])
    }

    spacing: 0
    Layout.fillWidth: true

    Loader {
        objectName: "CommandRowTextLoader"
        active: root.opens_category
        visible: active
        Layout.fillWidth: true
        Layout.preferredHeight: 34
        sourceComponent: Text {
            objectName: "CommandRowText"
            text: root.row.category !== undefined ? root.row.category : ""
            textFormat: Text.PlainText
            color: Theme.textSecondary
            font.pixelSize: 12
            font.weight: Font.Medium
            font.letterSpacing: 0.4
            verticalAlignment: Text.AlignBottom
            wrapMode: Text.NoWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    Loader {
        objectName: "CommandRowBlankLoader"
        active: root.opens_category
        visible: active
        Layout.fillWidth: true
        Layout.preferredHeight: 6
        Layout.minimumHeight: 6
        Layout.maximumHeight: 6
        sourceComponent: Item { objectName: "CommandRowBlank" }
    }

    Item {
        id: card
        objectName: "CommandRowCard"
        readonly property real top_radius: root.opens_category ? 12 : 0
        readonly property real bottom_radius: root.closes_category ? 12 : 0
        Layout.fillWidth: true
        Layout.preferredHeight: 46
        Layout.minimumHeight: 46
        Layout.maximumHeight: 46

        // Qt's Rectangle has one radius for all corners: a rounded card, with
        // square patches over the halves whose corners stay square.
        Rectangle {
            objectName: "cardBackground"
            anchors.fill: parent
            radius: 12
            color: Theme.card
        }
        Rectangle {
            objectName: "squareTop"
            visible: card.top_radius === 0
            width: parent.width
            height: 23
            color: Theme.card
        }
        Rectangle {
            objectName: "squareBottom"
            visible: card.bottom_radius === 0
            y: 23
            width: parent.width
            height: 23
            color: Theme.card
        }

        Loader {
            objectName: "CommandRowDividerLoader"
            active: !root.opens_category
            visible: active
            x: 14
            width: card.width - 14
            height: 1
            sourceComponent: Rectangle { objectName: "CommandRowDivider"; color: Theme.divider }
        }

        RowLayout {
            objectName: "cardRow"
            x: 14
            width: card.width - 26
            height: 46
            spacing: 10

            Item {
                objectName: "CommandRowIconCell"
                Layout.preferredWidth: 20
                Layout.minimumWidth: 20
                Layout.maximumWidth: 20
                Layout.fillHeight: true
                TintedIcon {
                    objectName: "CommandRowIcon"
                    y: 13
                    width: 20
                    height: 20
                    source: root.icon_source
                    color: Theme.accent
                    Accessible.role: Accessible.Graphic
                }
            }
            Text {
                objectName: "CommandRowLabel"
                text: root.row.label !== undefined ? root.row.label : ""
                textFormat: Text.PlainText
                color: Theme.textPrimary
                font.pixelSize: 15
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
                // All the spare width and only that: a long label is cut, the
                // controls keep their widths.
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumWidth: 0
                Layout.preferredWidth: 0
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Loader {
                objectName: "LearnPromptLoader"
                active: root.learning
                visible: active
                Layout.minimumWidth: implicitWidth
                Layout.fillHeight: true
                sourceComponent: Text {
                    objectName: "LearnPrompt"
                    text: "Press and hold a button\u2026"
                    textFormat: Text.PlainText
                    color: Theme.textSecondary
                    font.pixelSize: 12
                    verticalAlignment: Text.AlignVCenter
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Loader {
                objectName: "LearnCancelButtonLoader"
                active: root.learning
                visible: active
                Layout.minimumWidth: implicitWidth
                Layout.fillHeight: true
                sourceComponent: Text {
                    objectName: "LearnCancelButton"
                    text: "Cancel"
                    textFormat: Text.PlainText
                    color: Theme.textSecondary
                    font.pixelSize: 12
                    verticalAlignment: Text.AlignVCenter
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    MouseArea {
                        objectName: "touch"
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: AppState.controller_learn_cancel()
                    }
                }
            }
            Loader {
                objectName: "AssignedButtonIconLoader"
                active: root.assigned
                visible: active
                Layout.preferredWidth: 16
                Layout.minimumWidth: 16
                Layout.maximumWidth: 16
                Layout.fillHeight: true
                sourceComponent: Item {
                    objectName: "AssignedButtonIcon"
                    TintedIcon {
                        objectName: "gamepadIcon"
                        y: 15
                        width: 16
                        height: 16
                        source: Qt.resolvedUrl("icons/gamepad.svg")
                        color: Theme.textSecondary
                        Accessible.role: Accessible.Graphic
                    }
                }
            }
            Loader {
                objectName: "CommandRowValueLoader"
                active: root.assigned
                visible: active
                Layout.minimumWidth: implicitWidth
                Layout.fillHeight: true
                sourceComponent: Text {
                    objectName: "CommandRowValue"
                    text: root.row.button !== undefined ? root.row.button : ""
                    textFormat: Text.PlainText
                    color: Theme.textSecondary
                    font.pixelSize: 14
                    verticalAlignment: Text.AlignVCenter
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Loader {
                objectName: "UnassignButtonLoader"
                active: root.assigned
                visible: active
                Layout.preferredWidth: 22
                Layout.minimumWidth: 22
                Layout.maximumWidth: 22
                Layout.fillHeight: true
                sourceComponent: Item {
                    objectName: "UnassignButton"
                    Text {
                        objectName: "glyph"
                        x: (22 - width) / 2
                        y: (46 - height) / 2
                        text: "\u2715"
                        textFormat: Text.PlainText
                        color: Theme.textSecondary
                        font.pixelSize: 15
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    MouseArea {
                        objectName: "touch"
                        width: 22
                        height: 46
                        cursorShape: Qt.PointingHandCursor
                        onClicked: AppState.controller_unassign(root.row.id)
                    }
                }
            }
            Loader {
                id: learnLoader
                objectName: "LearnButtonLoader"
                active: !root.learning && !root.assigned
                visible: active
                Layout.minimumWidth: 40
                Layout.preferredWidth: item ? Math.max(item.button_width, 40) : 40
                Layout.fillHeight: true
                sourceComponent: Item {
                    objectName: "LearnButton"
                    readonly property real button_width: learnButton.implicitWidth
                    ActionButton {
                        id: learnButton
                        objectName: "button"
                        y: 7
                        width: Math.max(parent.width, 40)
                        height: 32
                        text: "Learn"
                        onClicked: AppState.controller_learn(root.row.id)
                    }
                }
            }
        }
    }
}
