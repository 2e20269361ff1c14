import QtQuick
import QtQuick.Layouts
import Talvor

// Every command row of the shell's list, one under the other. Not a ListView:
// all rows exist and scroll with the page.
ColumnLayout {
    id: root
    spacing: 0
    Layout.fillWidth: true

    Repeater {
        objectName: "CommandRows"
        model: AppState.command_rows
        delegate: CommandRow {
            objectName: "CommandRow" + model.index
            row: model
            index: model.index
            rows: AppState.command_rows
        }
    }
}
