import QtQuick
import Talvor

// A wrapped warning of the home message column: 40 px in from each side,
// centred line by line, as tall as its lines at that width.
Text {
    // The width of the home view.
    property real view_width

    x: 40
    width: view_width - 80
    color: Theme.warning
    font.pixelSize: 14
    font.weight: Font.DemiBold
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.WordWrap
}
