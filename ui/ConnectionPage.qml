import QtQuick
import QtQuick.Layouts
import Talvor

// The settings sheet's Connection page: a bar with "Log" and "Reconnect" /
// "Retry", and below it either the link's log or the connection details.
// Which of the two shows is a view flag in AppState, so it outlasts the page.
//
// The page takes the width its host gives it, up to 760 at the left.
Item {
    id: root

    // W: every part of the page takes its geometry from it.
    readonly property real page_width: Math.min(width, 760)

    // Two 40 px buttons in the bar's padding and spacings; the views ask for nothing.
    Layout.minimumWidth: 136
    Layout.minimumHeight: 48

    Rectangle {
        id: topBar
        objectName: "topBar"
        width: root.page_width
        height: 48
        color: Theme.sheetBar

        RowLayout {
            objectName: "topBarLayout"
            anchors.fill: parent
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            spacing: 8

            ActionButton {
                objectName: "LogButton"
                text: "Log"
                primary: AppState.log_expanded
                Layout.minimumWidth: 40
                Layout.preferredWidth: Math.max(Math.ceil(implicitWidth), 40)
                Layout.maximumWidth: Layout.preferredWidth
                // Lets a narrow bar squeeze it down to 40, never more.
                Layout.fillWidth: true
                // A view choice: nothing to save or report.
                onClicked: AppState.log_expanded = !AppState.log_expanded
            }
            Item {
                objectName: "spacer"
                Layout.fillWidth: true
                Layout.preferredWidth: 0
                Layout.minimumWidth: 0
            }
            ActionButton {
                objectName: "ReconnectButton"
                text: AppState.sim_connected ? "Reconnect" : "Retry"
                primary: true
                Layout.minimumWidth: 40
                Layout.preferredWidth: Math.max(Math.ceil(implicitWidth), 40)
                Layout.maximumWidth: Layout.preferredWidth
                // Lets a narrow bar squeeze it down to 40, never more.
                Layout.fillWidth: true
                onClicked: AppState.xplane_reconnect()
            }
        }
    }

    Loader {
        objectName: "ConnectionLogLoader"
        active: AppState.log_expanded
        y: 48
        width: root.page_width
        height: Math.max(0, root.height - 48)
        sourceComponent: Component { ConnectionLog { objectName: "ConnectionLog" } }
    }

    Loader {
        objectName: "ConnectionBodyLoader"
        active: !AppState.log_expanded
        y: 48
        width: root.page_width
        height: Math.max(0, root.height - 48)
        sourceComponent: Component { ConnectionBody { objectName: "ConnectionBody" } }
    }
}
