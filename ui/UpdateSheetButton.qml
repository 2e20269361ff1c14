import QtQuick
import Talvor

// A button of the update sheet: 48 high, its label centred, an orange
// gradient when primary. A left press released inside fires `clicked`; there
// is no hover, pressed or focus look and no keyboard activation.
Rectangle {
    id: button
    property string text: ""
    property bool primary: false
    signal clicked()

    implicitWidth: label.width
    implicitHeight: 48
    radius: 12
    // The gradient, when set, hides the colour (a transparent colour would
    // hide the gradient too).
    color: Theme.updateButton
    gradient: primary ? primaryFill : null

    property Gradient primaryFill: Gradient {
        GradientStop { position: 0; color: Theme.updateAccent }
        GradientStop { position: 1; color: Theme.updateAccentEnd }
    }

    Text {
        id: label
        objectName: "label"
        // Its natural size in whole pixels, centred.
        width: Math.ceil(implicitWidth)
        height: Math.ceil(implicitHeight)
        x: (button.width - width) / 2
        y: (48 - height) / 2
        text: button.text
        textFormat: Text.PlainText
        color: Theme.textPrimary
        font.pixelSize: 16
        font.weight: Font.DemiBold
    }

    MouseArea {
        objectName: "touch"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
