import QtQuick
import QtQuick.Layouts

// The on/off row of the settings pages: a label at the left, a 51 x 31 pill
// switch at the right. Only the track reacts to the pointer. Users link
// `checked` to their flag with a Binding (it survives the switch's own writes)
// and write the flag in their `toggled` handler.
Item {
    id: root
    property string text: ""
    property bool checked: false
    signal toggled(bool checked)

    // Changes after creation animate; the state at creation is shown at once.
    property bool _animate: false
    Component.onCompleted: _animate = true

    implicitWidth: label.implicitWidth + 51
    implicitHeight: 31
    Layout.minimumWidth: implicitWidth

    Text {
        id: label
        objectName: "label"
        x: 0
        y: 0
        height: root.height
        text: root.text
        textFormat: Text.PlainText
        color: Theme.textPrimary
        font.pixelSize: 15
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Rectangle {
        id: track
        objectName: "track"
        x: root.width - 51
        y: 0
        width: 51
        height: 31
        radius: 15.5
        color: root.checked ? Theme.accent : Theme.switchTrackOff
        Behavior on color {
            enabled: root._animate
            ColorAnimation { duration: 180; easing.type: Easing.Linear }
        }

        RoundedShadow {
            x: knob.x
            y: knob.y
            width: knob.width
            height: knob.height
            radius: 13.5
            color: Theme.switchKnobShadow
            blur: 3
            offsetY: 1
        }

        Rectangle {
            id: knob
            objectName: "knob"
            x: root.checked ? 22 : 2
            y: 2
            width: 27
            height: 27
            radius: 13.5
            color: Theme.switchKnob
            Behavior on x {
                enabled: root._animate
                NumberAnimation {
                    duration: 180
                    easing.type: Easing.Bezier
                    easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
                }
            }
        }

        MouseArea {
            objectName: "touch"
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                root.checked = !root.checked
                root.toggled(root.checked)
            }
        }
    }
}
