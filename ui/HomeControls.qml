import QtQuick
import Talvor

// The middle of the home screen: the control row and, while the countdown
// runs, the waiting message 30 px below it; both together are centred in the
// height under a 60 px top margin.
Item {
    id: root
    // The HomeView the controls serve.
    property Item view

    readonly property alias row: controlRow
    readonly property real _contentHeight: 180 + (waitingMessage.item ? 30 + waitingMessage.item.implicitHeight : 0)

    ControlRow {
        id: controlRow
        objectName: "ControlRow"
        width: root.width
        y: 60 + Math.max(0, (root.height - 60 - root._contentHeight) / 2)
        view: root.view
    }

    // The waiting message's cell, as wide as the view.
    Loader {
        id: waitingMessage
        objectName: "WaitingMessage"
        active: AppState.tracking_readying
        y: controlRow.y + 180 + 30
        width: root.width
        sourceComponent: Text {
            text: AppState.camera_waiting ? "Waiting for the camera to deliver frames…"
                                          : "Keep facing the camera — tracking starts as soon as it is ready"
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Theme.textSecondary
        }
    }
}
