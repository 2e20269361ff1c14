import QtQuick
import Talvor

// A dark 380 × 44 pill centred in the view's width (never left of 0) with one
// yellow line: no face, or merely poor tracking.
Item {
    id: root

    implicitWidth: 380
    implicitHeight: 44

    Rectangle {
        objectName: "pill"
        x: Math.max(root.width - 380, 0) / 2
        width: 380
        height: 44
        radius: 30
        color: Theme.warningPill

        Text {
            objectName: "text"
            x: (380 - width) / 2
            y: (44 - height) / 2
            text: AppState.no_face ? "⚠  No face detected – face the camera and check the lighting"
                                   : "⚠  Tracking is poor – improve lighting and face the camera"
            color: Theme.warning
            font.pixelSize: 13
            font.weight: Font.DemiBold
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }
}
