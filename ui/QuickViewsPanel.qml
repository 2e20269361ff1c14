import QtQuick
import Talvor

// The cameras sheet's "Quick Views" panel: a keypad of the simulator's ten
// quick-look views, key N showing row 16 + N of `camera_action_buttons`, and
// a hint under it. The sheet gives it its width and takes its implicitHeight;
// the rows keep their places in a taller panel.
Item {
    id: root
    readonly property real content_width: width - 36
    // Held as single precision, as the sheet's own layout keeps it.
    readonly property real key_width: Math.fround((width - 36 - 20) / 3)
    // Keys in reading order; a key's number is its digit, not its place.
    readonly property var rows: [[7, 8, 9], [4, 5, 6], [1, 2, 3], [0]]

    implicitHeight: 358 + hint.height

    // The row as it is when the entry is chosen, not when the menu opened.
    function action_id(n) { return AppState.camera_action_buttons.get(16 + n).id }

    Repeater {
        model: root.rows
        Item {
            id: row
            required property int index
            required property var modelData
            objectName: "row" + (index + 1)
            x: 18
            y: 8 + index * 84
            width: root.content_width
            height: 74

            Repeater {
                model: row.modelData
                ViewKey {
                    required property int index
                    required property int modelData
                    readonly property int digit: modelData
                    objectName: "key" + digit
                    // The "0" key alone in its row stands under the middle column.
                    x: row.modelData.length === 1 ? Math.max(0, root.content_width - root.key_width) * 0.5
                                                  : index * (root.key_width + 10)
                    width: root.key_width
                    height: 74
                    label: String(digit)
                    button_text: AppState.camera_action_buttons.get(16 + digit).button
                    action_id: AppState.camera_action_buttons.get(16 + digit).id
                    onClicked: AppState.quick_view_recall(digit)
                    onMemorize: AppState.quick_view_store(digit)
                    onAssign_button: AppState.view_button_assign(root.action_id(digit))
                    onClear_button: AppState.view_button_clear(root.action_id(digit))
                }
            }
        }
    }

    Text {
        id: hint
        objectName: "hint"
        x: 18
        y: 344
        width: root.content_width
        text: "Right-click a key to memorise this view or assign a controller button."
        textFormat: Text.PlainText
        color: Theme.textDimmed
        font.pixelSize: 11
        wrapMode: Text.WordWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
