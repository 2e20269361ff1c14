import QtQuick
import Talvor

// A numbered quick-start step: the number in an accent circle, the sentence
// beside it. The host sets the width and gives it at least implicitHeight.
Item {
    id: row
    property string number
    property string text

    implicitHeight: Math.max(26, Math.ceil(stepText.implicitHeight))

    Item {
        objectName: "badgeCell"
        width: 26
        height: row.height

        Rectangle {
            objectName: "badge"
            width: 26
            height: 26
            radius: 13
            color: Theme.helpBadge

            HelpSheetText {
                objectName: "number"
                x: (26 - width) / 2
                y: (26 - height) / 2
                text: row.number
                color: Theme.accent
                font.pixelSize: 14
                font.weight: Font.Bold
            }
        }
    }

    // Centred beside the badge while it is one line; a longer step grows the
    // row and leaves the badge at its top.
    HelpSheetText {
        id: stepText
        objectName: "stepText"
        x: 40
        width: Math.max(0, row.width - 40)
        height: Math.max(row.height, 26)
        text: row.text
        wrapMode: Text.WordWrap
        verticalAlignment: Text.AlignVCenter
        color: Theme.textPrimary
        font.pixelSize: 14
    }
}
