import QtQuick
import QtQuick.Controls
import Talvor

// One camera view in the cameras sheet: a round icon with a caption, the
// assigned controller button as a badge, a learning look while a button is
// being learned for its action, and a right-click menu. It only fires its own
// callbacks; the panel decides what they mean. The host makes it 88 high.
Item {
    id: root
    property string label: ""
    property url icon
    property string button_text: ""
    property string action_id: ""
    property bool editable: false
    property bool empty: false
    property bool menu_above: false

    readonly property bool learning: action_id !== "" && action_id === AppState.learning_action
    readonly property bool has_button: button_text !== ""
    readonly property bool hovered: touch.containsMouse
    // The menu this tile opened last, null once it has closed.
    property Popup menu: null

    signal clicked()
    signal assign_button()
    signal clear_button()
    signal overwrite()
    signal remove()

    function open_menu() {
        if (menu !== null) menu.close()
        menu = ContextMenus.open(ContextMenus.camera_tile_menu, root, Overlay.overlay, { tile: root })
    }

    Rectangle {
        objectName: "circle"
        x: (root.width - 56) / 2
        width: 56
        height: 56
        radius: 28
        color: root.hovered ? Theme.tileHovered : Theme.tileFill
        border.width: root.learning ? 2 : 1
        border.color: root.learning ? Theme.accent : Theme.tileBorder

        TintedIcon {
            objectName: "icon"
            x: 14
            y: 14
            width: 28
            height: 28
            source: root.icon
            color: root.empty ? Theme.textDimmed : Theme.textPrimary
            Accessible.role: Accessible.Graphic
            Accessible.name: root.label
        }
    }

    Loader {
        objectName: "badgeLoader"
        x: root.width / 2 + 8
        y: 42
        active: root.has_button
        sourceComponent: CameraTileBadge {
            objectName: "badge"
            text: root.button_text
        }
    }

    Text {
        objectName: "caption"
        y: 62
        width: root.width
        height: 16
        text: root.learning ? "Press a button…" : root.label
        textFormat: Text.PlainText
        color: root.learning ? Theme.accent : root.empty ? Theme.textDimmed : Theme.textSecondary
        font.pixelSize: 11
        font.weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignTop
        elide: Text.ElideRight
        maximumLineCount: 1
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    // Only releases count, and only inside the tile, edges included: a press
    // dragged out and released elsewhere does nothing.
    MouseArea {
        id: touch
        objectName: "touch"
        width: root.width
        height: 88
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onReleased: (mouse) => {
            if (mouse.x < 0 || mouse.x > root.width || mouse.y < 0 || mouse.y > 88) return
            if (mouse.button === Qt.LeftButton) root.clicked()
            else if (mouse.button === Qt.RightButton) root.open_menu()
        }
    }
}
