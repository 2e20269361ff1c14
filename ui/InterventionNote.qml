import QtQuick
import QtQuick.Layouts
import Talvor

// The warning at the top of the Head Tracking page while the intervention
// factor is away from 1: what it is, and a button that puts it back.
RowLayout {
    spacing: 10

    Text {
        objectName: "text"
        text: "Intervention is \u00D7" + Number(AppState.intervention).toFixed(2)
              + " on the dial: the values below are scaled by it."
        textFormat: Text.PlainText
        color: Theme.warning
        font.pixelSize: 13
        wrapMode: Text.WordWrap
        verticalAlignment: Text.AlignVCenter
        Layout.fillWidth: true
        Layout.fillHeight: true
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    ActionButton {
        objectName: "resetButton"
        text: "Reset"
        // Its own width, down to 40 on a narrow page.
        Layout.fillWidth: true
        Layout.maximumWidth: Math.ceil(implicitWidth)
        Layout.minimumWidth: 40
        Layout.alignment: Qt.AlignTop
        onClicked: {
            AppState.intervention = 1.0
            AppState.settings_changed()
        }
    }
}
