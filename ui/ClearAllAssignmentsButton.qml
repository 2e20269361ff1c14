import QtQuick
import QtQuick.Layouts
import Talvor

// A red link, centred in the column, that removes every controller-button
// assignment at once. Only the label takes clicks.
RowLayout {
    spacing: 0
    Layout.fillWidth: true

    Item { objectName: "leftSpacer"; Layout.fillWidth: true; Layout.fillHeight: true }
    Text {
        objectName: "label"
        text: "Clear All Assignments"
        textFormat: Text.PlainText
        color: Theme.destructive
        font.pixelSize: 15
        Layout.fillHeight: true
        Accessible.role: Accessible.StaticText
        Accessible.name: text

        MouseArea {
            objectName: "touch"
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: AppState.controller_clear_all()
        }
    }
    Item { objectName: "rightSpacer"; Layout.fillWidth: true; Layout.fillHeight: true }
}
