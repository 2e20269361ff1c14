import QtQuick
import Talvor

// The one-time notice that V-Ereduv support is active. Modal: the backdrop
// swallows the pointer, and only "Got It!" does anything (it tells the shell,
// which hides the notice). The host sizes it to the content area.
Item {
    id: root

    Rectangle {
        objectName: "backdrop"
        anchors.fill: parent
        color: Theme.noticeBackdrop
    }

    // Nothing beneath the notice can be clicked, hovered or scrolled.
    MouseArea {
        objectName: "blocker"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
    }

    RoundedShadow {
        x: card.x
        y: card.y
        width: card.width
        height: card.height
        radius: 18
        color: Theme.cardShadow
        blur: 40
    }

    Rectangle {
        id: card
        objectName: "card"
        // The column: 24 px paddings, 14 px spacing, and 48 px more than its
        // preferred height, which the two text rows share equally.
        readonly property real innerWidth: width - 48
        readonly property real preferredHeight: 24 + title.implicitHeight + 14 + body.implicitHeight + 14 + 44 + 24
        width: Math.min(root.width - 80, 420)
        height: preferredHeight + 48
        x: (root.width - width) / 2
        y: (root.height - height) / 2
        radius: 18
        color: Theme.surface
        border.width: 1
        border.color: Theme.cardBorder
        clip: true

        Text {
            id: title
            objectName: "title"
            x: 24
            y: 24
            width: card.innerWidth
            height: implicitHeight + 24
            text: "V-Ereduv Enabled"
            color: Theme.textPrimary
            font.pixelSize: 20
            font.weight: Font.Bold
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignTop
        }

        Text {
            id: body
            objectName: "body"
            x: 24
            y: title.y + title.height + 14
            width: card.innerWidth
            height: implicitHeight + 24
            text: "V-Ereduv support is now active. Make sure the Enable TrackIR option is turned on for every camera you'd like Talvor to control."
            color: Theme.textSecondary
            font.pixelSize: 14
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignTop
        }

        Rectangle {
            objectName: "button"
            x: 24
            y: body.y + body.height + 14
            width: card.innerWidth
            height: 44
            radius: 12
            color: Theme.accent

            Text {
                objectName: "buttonLabel"
                x: (parent.width - width) / 2
                y: (44 - height) / 2
                text: "Got It!"
                color: Theme.textPrimary
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }

            MouseArea {
                objectName: "buttonTouch"
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: AppState.xcamera_hint_dismissed()
            }
        }
    }
}
