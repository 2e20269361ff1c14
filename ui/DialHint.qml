import QtQuick
import Talvor

// A one-time tip that the START button is also a dial: a card above the
// dial joined to it by a short line ending in a dot, its border breathing
// in the accent colour. Placed in the HomeView's own coordinates, so a menu
// bar above the view or a moved parent cannot shift it off the dial.
Item {
    id: root
    // The HomeView: its width and the dial's place in it.
    property Item view

    readonly property real dial_centre_x: view.dial_view_position.x + 90
    readonly property real card_width: Math.min(view.width - 32, 320)
    property bool hint_pulse: false
    readonly property color border_colour: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b,
                                                   hint_pulse ? 0.9 : 0.35)

    Timer {
        objectName: "hint_pulse_timer"
        interval: 900
        repeat: true
        running: true
        onTriggered: root.hint_pulse = !root.hint_pulse
    }

    Rectangle {
        id: card
        objectName: "card"
        width: root.card_width
        height: 80
        x: Math.max(16, Math.min(root.dial_centre_x - width / 2, root.view.width - width - 16))
        y: Math.max(root.view.dial_view_position.y - 110, 16)
        radius: 14
        color: Theme.hintCard
        border.width: 1
        border.color: root.border_colour
        Behavior on border.color {
            ColorAnimation {
                objectName: "borderAnimation"
                duration: 900
                easing.type: Easing.BezierSpline
                easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
            }
        }

        Text {
            objectName: "title"
            x: 14
            y: 10
            width: card.width - 28
            text: "↓ The START button is also a dial"
            font.pixelSize: 13
            font.weight: Font.Bold
            color: Theme.accent
        }
        Text {
            objectName: "body"
            x: 14
            y: 30
            width: card.width - 84
            text: "Scroll or drag on it to set how much the tracker intervenes. Keys: – lower, = raise, 0 reset."
            wrapMode: Text.WordWrap
            font.pixelSize: 12
            color: Theme.textSecondary
        }
        Rectangle {
            objectName: "button"
            x: card.width - 62
            y: 48
            width: 50
            height: 24
            radius: 12
            color: Theme.hintButton
            Text {
                objectName: "buttonLabel"
                x: (50 - width) / 2
                y: (24 - height) / 2
                text: "Got it"
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Theme.textPrimary
            }
            MouseArea {
                objectName: "buttonTouch"
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: AppState.dial_hint_seen()
            }
        }
        Rectangle {
            objectName: "connector"
            x: root.dial_centre_x - card.x - 1
            y: 80
            width: 2
            height: 20
            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.85)
        }
        Rectangle {
            objectName: "dot"
            x: root.dial_centre_x - card.x - 4
            y: 98
            width: 8
            height: 8
            radius: 4
            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.85)
        }
    }
}
