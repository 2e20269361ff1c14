import QtQuick
import QtQuick.Controls
import Talvor

// One key of the quick views keypad: its digit, the assigned controller
// button as a badge, a learning border while a button is being learned for
// its action, and a right-click menu. It only fires its own callbacks; the
// keypad decides what they mean. The host makes it 74 high.
Rectangle {
    id: root
    property string label: ""
    property string button_text: ""
    property string action_id: ""

    readonly property bool learning: action_id !== "" && action_id === AppState.learning_action
    readonly property bool has_button: button_text !== ""
    readonly property bool hovered: touch.containsMouse
    // The menu this key opened last, null once it has closed.
    property Popup menu: null

    signal clicked()
    signal memorize()
    signal assign_button()
    signal clear_button()

    function open_menu() {
        if (menu !== null) menu.close()
        menu = ContextMenus.open(ContextMenus.view_key_menu, root, Overlay.overlay, { key: root })
    }

    radius: 14
    color: hovered ? Theme.tileHovered : Theme.tileFill
    border.width: learning ? 2 : 1
    border.color: learning ? Theme.accent : Theme.tileBorder

    Text {
        objectName: "digit"
        x: (root.width - width) / 2
        y: (74 - height) / 2
        text: root.label
        textFormat: Text.PlainText
        color: Theme.textPrimary
        font.pixelSize: 24
        font.weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    Loader {
        objectName: "badgeLoader"
        x: root.width - 30
        y: 4
        active: root.has_button
        sourceComponent: ViewKeyBadge {
            objectName: "badge"
            text: root.button_text
        }
    }

    // The same rule as the camera tile's: releases inside the key, edges included.
    MouseArea {
        id: touch
        objectName: "touch"
        width: root.width
        height: 74
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onReleased: (mouse) => {
            if (mouse.x < 0 || mouse.x > root.width || mouse.y < 0 || mouse.y > 74) return
            if (mouse.button === Qt.LeftButton) root.clicked()
            else if (mouse.button === Qt.RightButton) root.open_menu()
        }
    }
}
