import QtQuick
import QtQuick.Controls

// A view key's right-click menu, always below the key; built at each opening
// and gone once closed. It holds its key weakly: once the key is destroyed
// its entries do nothing.
Popup {
    id: menu
    property Item key: null
    // The key's top-left corner in the overlay, taken when the menu opened.
    property point origin

    x: origin.x
    y: origin.y + 78
    width: 190
    height: 118
    padding: 0
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    onClosed: destroy()

    function choose(callback) {
        if (key !== null) key[callback]()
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
        MouseArea {
            anchors.fill: parent
            onClicked: menu.close()
        }
        ContextMenuEntry {
            objectName: "memorizeEntry"
            x: 6; y: 6; width: 178; height: 34
            text: "Memorize This View"
            onClicked: menu.choose("memorize")
        }
        ContextMenuEntry {
            objectName: "assignEntry"
            x: 6; y: 42; width: 178; height: 34
            text: "Assign Button…"
            onClicked: menu.choose("assign_button")
        }
        ContextMenuEntry {
            objectName: "clearEntry"
            x: 6; y: 78; width: 178; height: 34
            text: "Clear Button"
            dimmed: menu.key === null || menu.key.button_text === ""
            onClicked: menu.choose("clear_button")
        }
    }
}
