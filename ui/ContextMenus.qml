pragma Singleton
import QtQuick
import QtQuick.Controls

// Makes the tiles' and keys' right-click menus. A menu is made here rather
// than inside its tile so that it outlives the tile: made there, it would
// stop following anything once the tile's panel is destroyed under it.
QtObject {
    readonly property Component camera_tile_menu: Component { CameraTileMenu {} }
    readonly property Component view_key_menu: Component { ViewKeyMenu {} }

    // Opens a new menu in `overlay` (the owner's window's), placed from
    // `owner`'s top-left corner; `props` names the owner for the menu.
    function open(component, owner, overlay, props) {
        const all = Object.assign({ parent: overlay, origin: owner.mapToItem(overlay, 0, 0) }, props)
        const menu = component.createObject(overlay, all)
        menu.open()
        return menu
    }
}
