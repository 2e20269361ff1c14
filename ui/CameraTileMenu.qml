import QtQuick
import QtQuick.Controls

// A camera tile's right-click menu, built at each opening and gone once
// closed. It holds its tile weakly: when the tile is destroyed first the menu
// falls back to the two-entry form below the tile and its entries do nothing.
Popup {
    id: menu
    property Item tile: null
    // The tile's top-left corner in the overlay, taken when the menu opened.
    property point origin

    readonly property bool editable: tile !== null && tile.editable
    readonly property bool above: tile !== null && tile.menu_above
    readonly property real menu_y: above ? -(height + 4) : 92

    x: origin.x
    y: origin.y + menu_y
    width: 170
    height: editable ? 154 : 82
    padding: 0
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    onClosed: destroy()

    // Fires the tile's callback (if the tile is still there), then closes.
    function choose(callback) {
        if (tile !== null) tile[callback]()
        close()
    }

    background: Rectangle {
        objectName: "panel"
        color: Theme.surface
        border.width: 1
        border.color: Theme.tileMenuBorder
        radius: 10
    }

    contentItem: Item {
        // A click between the entries closes the menu as well.
        MouseArea {
            anchors.fill: parent
            onClicked: menu.close()
        }
        ContextMenuEntry {
            objectName: "assignEntry"
            x: 6; y: 6; width: 158; height: 34
            text: "Assign Button…"
            onClicked: menu.choose("assign_button")
        }
        ContextMenuEntry {
            objectName: "clearEntry"
            x: 6; y: 42; width: 158; height: 34
            text: "Clear Button"
            dimmed: menu.tile === null || menu.tile.button_text === ""
            onClicked: menu.choose("clear_button")
        }
        Loader {
            objectName: "overwriteLoader"
            x: 6; y: 78; width: 158; height: 34
            active: menu.editable
            sourceComponent: CameraTileMenuOverwrite {
                objectName: "overwriteEntry"
                onClicked: menu.choose("overwrite")
            }
        }
        Loader {
            objectName: "removeLoader"
            x: 6; y: 114; width: 158; height: 34
            active: menu.editable
            sourceComponent: CameraTileMenuRemove {
                objectName: "removeEntry"
                onClicked: menu.choose("remove")
            }
        }
    }
}
