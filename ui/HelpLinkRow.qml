import QtQuick
import Talvor

// A card of the help sheet's GET HELP row: an icon and an arrow, a title and
// a subtitle; a click anywhere on it hands `address` to the shell. The row
// makes every card as tall as the tallest; the extra height goes equally to
// the title and the subtitle cells.
Item {
    id: card
    property url icon
    property string title
    property string subtitle
    property string address
    readonly property bool hovered: touch.containsMouse

    readonly property real innerWidth: width - 28
    readonly property var cells: {
        const title = Math.ceil(titleText.implicitHeight)
        const subtitle = Math.ceil(subtitleText.implicitHeight)
        return [{ minimum: 22, maximum: 22 }, { minimum: 2, maximum: 2 },
                { minimum: title }, { minimum: subtitle }]
    }
    // What the card asks of its row.
    readonly property real preferredHeight: BoxLayout.preferredLength(cells, 14, 14, 6)
    readonly property var placed: BoxLayout.place(cells, height, 14, 14, 6)

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        radius: 14
        color: card.hovered ? Theme.surfaceRaised : Theme.surface
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
    }

    Item {
        objectName: "iconRow"
        x: 14
        y: card.placed[0].position
        width: card.innerWidth
        height: card.placed[0].size

        TintedIcon {
            objectName: "mainIcon"
            width: 22
            height: 22
            source: card.icon
            color: Theme.accent
            Accessible.role: Accessible.Graphic
        }
        TintedIcon {
            objectName: "arrow"
            x: parent.width - 14
            width: 14
            height: 14
            source: Qt.resolvedUrl("icons/help.arrow.svg")
            color: card.hovered ? Theme.accent : Theme.textDimmed
            Accessible.role: Accessible.Graphic
        }
    }
    HelpSheetText {
        id: titleText
        objectName: "title"
        x: 14
        y: card.placed[2].position
        width: card.innerWidth
        height: card.placed[2].size
        text: card.title
        color: Theme.textPrimary
        font.pixelSize: 14
        font.weight: Font.DemiBold
    }
    HelpSheetText {
        id: subtitleText
        objectName: "subtitle"
        x: 14
        y: card.placed[3].position
        width: card.innerWidth
        height: card.placed[3].size
        text: card.subtitle
        wrapMode: Text.WordWrap
        color: Theme.textSecondary
        font.pixelSize: 12
    }

    MouseArea {
        id: touch
        objectName: "touch"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: AppState.open_link(card.address)
    }
}
