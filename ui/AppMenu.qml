import QtQuick
import Talvor

// The application menu: factory and custom presets to switch to with one
// click, and "Settings". Any click off the rows closes it. The window gives it
// the whole content area and creates it afresh at every opening.
Item {
    id: root

    component SectionHeader: Text {
        width: 244
        height: 22
        color: Theme.textSecondary
        font.pixelSize: 11
    }

    // A preset of either list: marked while it is the active one; a click
    // selects it by its index in its own list, then closes the menu.
    component PresetRow: MenuRow {
        required property int index
        required property string name
        property bool inCustomList: false
        width: 244
        text: name
        checked: name === AppState.preset_name
        onClicked: {
            if (inCustomList)
                AppState.custom_preset_select(index)
            else
                AppState.factory_preset_select(index)
            AppState.menu_open = false
        }
    }

    MouseArea {
        objectName: "backdrop"
        anchors.fill: parent
        onClicked: AppState.menu_open = false
    }

    RoundedShadow {
        x: panel.x
        y: panel.y
        width: panel.width
        height: panel.height
        radius: 14
        color: Theme.menuShadow
        blur: 24
    }

    // Takes no clicks: the panel's padding and gaps, its headers and the
    // divider let them through to the backdrop.
    Rectangle {
        id: panel
        objectName: "panel"
        x: 20
        y: 62
        width: 260
        // A column of 8 px padding and 2 px gaps, and 16 px more under its
        // last row. Placed by hand: a positioner would drop the gaps around
        // an empty presets block.
        height: settingsRow.y + 40 + 8 + 16
        radius: 14
        color: Theme.menuPanel
        border.width: 1
        border.color: Theme.cardBorder

        SectionHeader {
            id: factoryHeader
            objectName: "factoryHeader"
            x: 8
            y: 8
            text: "  FACTORY PRESETS"
        }

        Column {
            id: presets
            objectName: "presets"
            x: 8
            y: factoryHeader.y + 22 + 2
            width: 244

            Repeater {
                objectName: "factoryRows"
                model: AppState.factory_presets
                PresetRow {}
            }

            SectionHeader {
                objectName: "customHeader"
                visible: AppState.custom_presets.count > 0
                text: "  CUSTOM PRESETS"
            }

            Repeater {
                objectName: "customRows"
                model: AppState.custom_presets
                PresetRow { inCustomList: true }
            }
        }

        Rectangle {
            id: divider
            objectName: "divider"
            x: 8
            y: presets.y + presets.height + 2
            width: 244
            height: 1
            color: Theme.divider
        }

        MenuRow {
            id: settingsRow
            objectName: "settingsRow"
            x: 8
            y: divider.y + 1 + 2
            width: 244
            text: "Settings"
            onClicked: {
                // Closing the menu ends this item's context in the window;
                // keep the state object for the second write.
                AppState.menu_open = false
                AppState.settings_open = true
            }
        }
    }
}
