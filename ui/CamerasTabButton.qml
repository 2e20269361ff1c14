import QtQuick

// One segment of the cameras sheet's tab switch: a filled pill with white text
// while selected, plain dimmed text otherwise. The sheet sets the width and
// decides what a click selects.
Rectangle {
    id: root
    property string label: ""
    property bool selected: false
    signal clicked()

    implicitWidth: labelText.implicitWidth
    implicitHeight: labelText.implicitHeight
    height: 26
    radius: 13
    border.width: 0
    color: selected ? Theme.segmentSelected : "transparent"

    // Centred on the pill; a label wider than the pill overflows both sides
    // equally.
    Text {
        id: labelText
        objectName: "label"
        x: (root.width - width) / 2
        y: (26 - height) / 2
        width: implicitWidth
        height: implicitHeight
        text: root.label
        textFormat: Text.PlainText
        color: root.selected ? Theme.textPrimary : Theme.textSecondary
        font.pixelSize: 12
        font.weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    MouseArea {
        objectName: "touch"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
