import QtQuick
import Talvor

// A control's name in a 120 px column and what it does beside it. The host
// sets the width and gives it at least implicitHeight.
Item {
    id: row
    property string title
    property string description

    implicitHeight: Math.max(Math.ceil(titleText.implicitHeight), Math.ceil(descriptionText.implicitHeight))

    // One line; a longer name runs on rather than pushing the description.
    HelpSheetText {
        id: titleText
        objectName: "title"
        width: 120
        height: row.height
        text: row.title
        color: Theme.textPrimary
        font.pixelSize: 14
        font.weight: Font.DemiBold
    }
    HelpSheetText {
        id: descriptionText
        objectName: "description"
        x: 136
        width: Math.max(0, row.width - 136)
        height: row.height
        text: row.description
        wrapMode: Text.WordWrap
        color: Theme.textSecondary
        font.pixelSize: 14
    }
}
