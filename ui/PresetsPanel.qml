import QtQuick
import Talvor

// The presets drop-down over the settings column: "User", the factory and
// custom presets and "+  Create New Preset" on a card that stands 60 px above
// the column's foot and grows upward. A click anywhere off the card closes it.
// The sheet builds it afresh at each opening, so it always starts at the top.
Item {
    id: root

    readonly property int factory_count: AppState.factory_presets.count
    readonly property int custom_count: AppState.custom_presets.count

    // The list's cells, top to bottom, each of a fixed height, 2 px apart:
    // "User", the factory caption, the factory rows, the custom caption and
    // rows while there are any, the gap, the create button.
    readonly property int first_factory_cell: 2
    readonly property int custom_caption_cell: first_factory_cell + factory_count
    readonly property int first_custom_cell: custom_caption_cell + (custom_count > 0 ? 1 : 0)
    readonly property int gap_cell: first_custom_cell + custom_count
    readonly property var cells: {
        const fixed = h => ({ minimum: h, maximum: h })
        const c = [fixed(38), fixed(22)]
        for (let i = 0; i < factory_count; ++i)
            c.push(fixed(38))
        if (custom_count > 0)
            c.push(fixed(22))
        for (let i = 0; i < custom_count; ++i)
            c.push(fixed(38))
        c.push(fixed(8), fixed(32))
        return c
    }
    readonly property real list_height: BoxLayout.preferredLength(cells, 0, 0, 2)
    readonly property var list_positions: BoxLayout.place(cells, list_height + 20, 0, 0, 2)
    readonly property real card_height: Math.min(list_height + 20, 460)
    readonly property real card_y: height - 52 - card_height - 8

    // The y of a cell; a row the layout has no cell for yet stands at 0.
    function cell_y(cell) {
        return cell < list_positions.length ? list_positions[cell].position : 0
    }
    function factory_row_y(i) { return i < factory_count ? cell_y(first_factory_cell + i) : 0 }
    function custom_row_y(i) { return i < custom_count ? cell_y(first_custom_cell + i) : 0 }

    MouseArea {
        objectName: "backdrop"
        anchors.fill: parent
        onClicked: AppState.presets_open = false
    }

    RoundedShadow {
        objectName: "cardShadow"
        x: card.x
        y: card.y
        width: card.width
        height: card.height
        radius: 14
        color: Theme.menuShadow
        blur: 24
    }

    Rectangle {
        id: card
        objectName: "card"
        x: 16
        y: root.card_y
        width: 320
        height: root.card_height
        radius: 14
        color: Theme.surface

        // Clicks on the card's padding and captions stop here, off the backdrop.
        MouseArea {
            anchors.fill: parent
        }

        Flickable {
            id: scroll
            objectName: "scrollView"
            width: 320
            height: root.card_height
            clip: true
            contentWidth: 320
            contentHeight: root.list_height + 20
            boundsBehavior: Flickable.StopAtBounds

            Item {
                id: list
                objectName: "list"
                x: 12
                y: 10
                width: 296
                height: root.list_height + 20

                PresetItem {
                    objectName: "userEntry"
                    y: root.cell_y(0)
                    width: 296
                    name: "User"
                    active: AppState.preset_name === "User"
                    onClicked: AppState.presets_open = false
                }

                Text {
                    objectName: "factoryCaption"
                    y: root.cell_y(1)
                    width: 296
                    height: 22
                    text: "FACTORY PRESETS"
                    textFormat: Text.PlainText
                    color: Theme.textSecondary
                    font.pixelSize: 11
                }

                Repeater {
                    objectName: "factoryRows"
                    model: AppState.factory_presets
                    FactoryPresetRow {
                        y: root.factory_row_y(index)
                    }
                }

                Loader {
                    objectName: "CustomPresetsHeaderLoader"
                    active: root.custom_count > 0
                    y: root.cell_y(root.custom_caption_cell)
                    sourceComponent: CustomPresetsHeader {
                        objectName: "CustomPresetsHeader"
                    }
                }

                Repeater {
                    objectName: "customRows"
                    model: AppState.custom_presets
                    CustomPresetRow {
                        y: root.custom_row_y(index)
                    }
                }

                Item {
                    objectName: "gap"
                    y: root.cell_y(root.gap_cell)
                    width: 296
                    height: 8
                }

                ActionButton {
                    objectName: "createButton"
                    y: root.cell_y(root.gap_cell + 1)
                    width: 296
                    text: "+  Create New Preset"
                    onClicked: AppState.preset_create()
                }
            }
        }
    }
}
