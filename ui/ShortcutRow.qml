import QtQuick
import QtQuick.Layouts
import Talvor

// One global shortcut: its command at the left, its key button at the right.
// The row only shows what the shell keeps; a click asks the shell to start a
// capture for this row's slot.
RowLayout {
    id: root
    property string label: ""
    property int index: -1

    readonly property bool capturing: AppState.shortcut_capture_slot === index
    readonly property string key_text: {
        if (capturing)
            return "Press keys\u2026"
        // A list shorter than the rows reads as empty entries.
        const texts = AppState.shortcut_texts
        const text = texts && index >= 0 && index < texts.count ? texts.get(index) : ""
        return text ? text : "Not set"
    }

    spacing: 6
    Layout.fillWidth: true
    Layout.minimumWidth: labelText.implicitWidth + 12 + 40

    Text {
        id: labelText
        objectName: "label"
        text: root.label
        textFormat: Text.PlainText
        color: Theme.textPrimary
        font.pixelSize: 15
        verticalAlignment: Text.AlignVCenter
        Layout.fillHeight: true
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Item {
        objectName: "filler"
        Layout.fillWidth: true
    }

    Item {
        id: keyCell
        objectName: "keyCell"
        implicitHeight: 32
        Layout.minimumWidth: 40
        Layout.preferredWidth: Math.max(keyButton.implicitWidth, 40)
        Layout.fillHeight: true

        ActionButton {
            id: keyButton
            objectName: "keyButton"
            x: 0
            y: Math.max(keyCell.height - 32, 0) / 2
            width: Math.max(keyCell.width, 40)
            height: 32
            text: root.key_text
            primary: root.capturing
            onClicked: AppState.shortcut_capture_start(root.index)
        }
    }
}
