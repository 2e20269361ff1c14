import QtQuick
import QtQuick.Layouts

// A label at the left and one button per choice at the right, the chosen one
// drawn primary. The row keeps no choice of its own: `value` is the host's
// setting, and a click only reports the button's index (also for the chosen
// one), so the host writes its setting and then fires what it must.
RowLayout {
    id: root
    property string label: ""
    // The buttons' texts, left to right; button k stands for the value k.
    property var choices: []
    property int value: 0
    signal chosen(int index)

    // The buttons at their natural widths, which a narrow row keeps: a
    // squeezed button would spill its label over its neighbour.
    readonly property real buttons_width: {
        let sum = 0
        for (let k = 0; k < buttons.count; ++k) {
            const button = buttons.itemAt(k)
            if (button)
                sum += button.Layout.preferredWidth
        }
        return sum
    }

    spacing: 8
    Layout.fillWidth: true
    // The label at full length, the buttons at theirs; the empty gap between
    // them adds a spacing.
    Layout.minimumWidth: Math.ceil(caption.implicitWidth) + buttons_width + (choices.length + 1) * spacing

    Text {
        id: caption
        objectName: "label"
        text: root.label
        textFormat: Text.PlainText
        color: Theme.textPrimary
        font.pixelSize: 15
        verticalAlignment: Text.AlignVCenter
        Layout.fillHeight: true
        Layout.minimumWidth: implicitWidth
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Item {
        objectName: "spacer"
        Layout.fillWidth: true
        Layout.preferredWidth: 0
        Layout.fillHeight: true
    }
    Repeater {
        id: buttons
        objectName: "buttons"
        model: root.choices
        delegate: ActionButton {
            objectName: "choice" + index
            text: modelData
            primary: Math.abs(root.value - index) < 0.000001
            // Whole pixels, so the row ends flush with the card's inner edge.
            Layout.preferredWidth: Math.max(Math.ceil(implicitWidth), 40)
            Layout.minimumWidth: Layout.preferredWidth
            Layout.alignment: Qt.AlignTop
            onClicked: root.chosen(index)
        }
    }
}
