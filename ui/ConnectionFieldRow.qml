import QtQuick
import QtQuick.Layouts
import Talvor

// A label and a narrow, borderless, right-aligned input at the row's right
// end. The host links `value` to its setting: `edited` comes with every edit
// (typing, paste, undo) and the host writes the setting at once; `returned`
// comes with every Return, changed text or not. Losing focus does nothing.
RowLayout {
    id: root
    property string label: ""
    property string value: ""
    // Ports: only the digits 0 to 9; a typed or pasted text with anything else
    // inserts nothing. Empty is allowed.
    property bool digits_only: false
    signal edited(string text)
    signal returned()

    spacing: 0
    Layout.fillWidth: true
    Layout.minimumWidth: caption.implicitWidth + 160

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
    }
    TextInput {
        id: input
        objectName: "input"
        color: Theme.textSecondary
        font.pixelSize: 15
        horizontalAlignment: TextInput.AlignRight
        verticalAlignment: TextInput.AlignTop
        selectionColor: Theme.selection_background
        selectedTextColor: Theme.selection_foreground
        selectByMouse: true
        clip: true
        validator: root.digits_only ? digitsValidator : null
        inputMethodHints: root.digits_only ? Qt.ImhDigitsOnly : Qt.ImhNone
        Layout.preferredWidth: 160
        Layout.minimumWidth: 160
        Layout.maximumWidth: 160
        Layout.fillHeight: true
        // Outside writes show at once, also while the field has the focus.
        Binding on text { value: root.value }
        onTextEdited: root.edited(text)
        // Not onAccepted: it stays silent while a port holds text the
        // validator rejects (one read from the settings file, say).
        Keys.onReturnPressed: (event) => root.returned()
        Keys.onEnterPressed: (event) => root.returned()
        Accessible.role: Accessible.EditableText
        Accessible.name: root.label

        RegularExpressionValidator {
            id: digitsValidator
            regularExpression: /[0-9]*/
        }
    }
}
