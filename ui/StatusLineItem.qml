import QtQuick
import Talvor

// One text of the status line: exists only while `shown`, one line, as wide as
// its text (whole pixels) and as tall as the pill, text vertically centred.
Loader {
    id: root
    property bool shown: false
    property string text
    property real pixel_size: 14
    property int weight: Font.Normal
    property color colour: Theme.textPrimary
    // Empty: the window's default family.
    property string family: "Menlo"

    // The width the row gives this text: 0 while it is absent.
    readonly property real natural_width: item ? Math.ceil(item.implicitWidth) : 0

    active: shown
    height: 32
    sourceComponent: Text {
        width: root.natural_width
        height: 32
        text: root.text
        textFormat: Text.PlainText
        color: root.colour
        font.family: root.family !== "" ? root.family : Qt.application.font.family
        font.pixelSize: root.pixel_size
        font.weight: root.weight
        verticalAlignment: Text.AlignVCenter
    }
}
