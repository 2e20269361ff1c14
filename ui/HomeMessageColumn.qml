import QtQuick
import Talvor

// The home screen's column of messages under the top bar, in a fixed order;
// each text sets its own x and width.
Item {
    id: root

    HomeMessageCell {
        id: aircraftName
        objectName: "AircraftName"
        active: AppState.sim_connected
        sourceComponent: Text {
            width: root.width
            text: AppState.aircraft_name
            textFormat: Text.PlainText
            color: Theme.textPrimary
            font.pixelSize: 17
            font.weight: Font.Bold
            horizontalAlignment: Text.AlignHCenter
        }
    }

    HomeMessageCell {
        id: xplaneBanner
        objectName: "XPlaneBanner"
        after: aircraftName
        active: !AppState.sim_connected
        sourceComponent: Text {
            width: root.width
            text: "X-Plane not detected"
            color: Theme.textSecondary
            font.pixelSize: 14
            font.italic: true
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
