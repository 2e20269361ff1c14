import QtQuick
import QtQuick.Layouts
import Talvor

// The search field over the three filter tabs of the command list. It only
// fires: the shell keeps the search text and the filter and rebuilds the rows.
ColumnLayout {
    id: root
    spacing: 10
    Layout.fillWidth: true

    readonly property var tab_texts: ["All", "Assigned", "Unassigned"]

    // The field starts empty while the shell still holds the last search; tell
    // it, so that an empty field never stands over a narrowed list.
    Component.onCompleted: AppState.command_search_edited("")

    Rectangle {
        id: searchBox
        objectName: "CommandSearchBox"
        Layout.fillWidth: true
        Layout.minimumHeight: 36
        Layout.maximumHeight: 36
        Layout.preferredHeight: 36
        color: Theme.searchBox
        radius: 10
        border.width: 1
        border.color: searchInput.activeFocus ? Theme.accent : Theme.searchBoxBorder

        Loader {
            objectName: "CommandSearchPlaceholderLoader"
            active: searchInput.text === ""
            visible: active
            x: 14
            y: (36 - height) / 2
            width: searchBox.width - 28
            sourceComponent: Text {
                objectName: "CommandSearchPlaceholder"
                text: "Search commands"
                textFormat: Text.PlainText
                color: Theme.placeholder
                font.pixelSize: 16
                verticalAlignment: Text.AlignVCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        TextInput {
            id: searchInput
            objectName: "CommandSearchInput"
            x: 14
            y: 0
            width: searchBox.width - 28
            height: 36
            color: Theme.textPrimary
            font.pixelSize: 16
            verticalAlignment: TextInput.AlignVCenter
            horizontalAlignment: TextInput.AlignLeft
            clip: true
            // Every edit, with the whole text; Enter is no edit. textChanged,
            // not textEdited: assistive technology sets the text as a value,
            // which textEdited does not report. Nothing else writes it.
            onTextChanged: AppState.command_search_edited(text)
            Accessible.role: Accessible.EditableText
            Accessible.name: "Search commands"
        }
    }

    RowLayout {
        objectName: "CommandFilterTabs"
        spacing: 6
        Layout.fillWidth: true
        Layout.preferredHeight: 32

        Item { objectName: "leftFiller"; Layout.fillWidth: true; Layout.fillHeight: true }
        Repeater {
            model: root.tab_texts
            // A cell that may get less than the tab's width, never less than 40.
            delegate: Item {
                id: cell
                objectName: "CommandFilterTabCell" + model.index
                readonly property alias tab: tab
                // Filling up to its preferred width only: a layout holds a
                // cell that does not fill at that width, however narrow the row.
                Layout.fillWidth: true
                Layout.minimumWidth: 40
                Layout.preferredWidth: Math.max(Math.ceil(tab.implicitWidth), 40)
                Layout.maximumWidth: Layout.preferredWidth
                Layout.preferredHeight: 32
                ActionButton {
                    id: tab
                    objectName: "CommandFilterTab" + model.index
                    width: Math.max(cell.width, 40)
                    height: 32
                    text: model.modelData
                    primary: Math.abs(AppState.command_filter - model.index) < 0.000001
                    onClicked: {
                        AppState.command_filter = model.index
                        AppState.command_filter_selected(model.index)
                    }
                }
            }
        }
        Item { objectName: "rightFiller"; Layout.fillWidth: true; Layout.fillHeight: true }
    }
}
