import QtQuick
import Talvor

// The help sheet: a dimmed backdrop that keeps the pointer from the window
// beneath and closes the sheet on a click, and a centred panel with a fixed
// header over a scrolling column of quick-start steps, controls and links.
// The host makes it while help_visible is true and sizes it to the content
// area; it takes no focus and handles no key.
Item {
    id: sheet

    Rectangle {
        objectName: "backdrop"
        anchors.fill: parent
        color: Theme.noticeBackdrop

        // Every button, hover and the wheel stop here; a left click closes.
        MouseArea {
            objectName: "backdropTouch"
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onWheel: (wheel) => wheel.accepted = true
            onClicked: (mouse) => {
                if (mouse.button === Qt.LeftButton)
                    AppState.help_visible = false
            }
        }
    }

    RoundedShadow {
        objectName: "panelShadow"
        x: panel.x
        y: panel.y
        width: panel.width
        height: panel.height
        radius: 24
        color: Theme.cardShadow
        blur: 40
    }

    Rectangle {
        id: panel
        objectName: "panel"

        width: Math.min(sheet.width - 80, 640)
        // The header, the divider and the whole column, as far as the sheet
        // leaves room; the body scrolls what does not fit.
        height: Math.min(column.preferred_height + 73, sheet.height - 60)
        x: (sheet.width - width) / 2
        y: (sheet.height - height) / 2
        radius: 24
        color: Theme.helpPanel
        border.width: 1
        border.color: Theme.cardBorder

        // This Qt clips to rectangles; the content keeps 24 px from the
        // curved corners.
        Item {
            objectName: "panelClip"
            anchors.fill: parent
            clip: true

            // Clicks on the panel's empty parts go no further.
            MouseArea {
                objectName: "panelTouch"
                anchors.fill: parent
            }

            Item {
                id: header
                objectName: "header"
                width: panel.width
                height: 72

                readonly property real titleWidth: Math.max(helpTitle.implicitWidth, productName.implicitWidth)
                readonly property var placed: BoxLayout.place(
                    [{ minimum: titleWidth }, { stretch: 1 }, { minimum: 72, maximum: 72 }], width, 24, 24, 0)

                Item {
                    objectName: "titleColumn"
                    x: header.placed[0].position
                    y: 20
                    width: header.placed[0].size
                    height: 40

                    readonly property real helpHeight: Math.ceil(helpTitle.implicitHeight)
                    readonly property real nameHeight: Math.ceil(productName.implicitHeight)
                    readonly property real textTop: (height - helpHeight - 2 - nameHeight) / 2

                    HelpSheetText {
                        id: helpTitle
                        objectName: "helpTitle"
                        y: parent.textTop
                        width: parent.width
                        height: parent.helpHeight
                        text: "Help"
                        color: Theme.textPrimary
                        font.pixelSize: 26
                        font.weight: Font.Bold
                    }
                    HelpSheetText {
                        id: productName
                        objectName: "productName"
                        y: parent.textTop + parent.helpHeight + 2
                        width: parent.width
                        height: parent.nameHeight
                        text: "Talvor"
                        color: Theme.textSecondary
                        font.pixelSize: 13
                    }
                }
                Item {
                    objectName: "headerSpacer"
                    x: header.placed[1].position
                    y: 20
                    width: header.placed[1].size
                    height: 40
                }
                Item {
                    objectName: "doneHolder"
                    x: header.placed[2].position
                    y: 20
                    width: 72
                    height: 40

                    Rectangle {
                        objectName: "doneButton"
                        y: 5
                        width: 72
                        height: 30
                        radius: 15
                        // Hovered: the accent with its HSV value divided by 1.15.
                        color: doneTouch.containsMouse
                               ? Qt.hsva(Theme.accent.hsvHue, Theme.accent.hsvSaturation,
                                         Theme.accent.hsvValue / 1.15, Theme.accent.a)
                               : Theme.accent

                        HelpSheetText {
                            objectName: "doneLabel"
                            x: (72 - width) / 2
                            y: (30 - height) / 2
                            text: "Done"
                            color: Theme.textPrimary
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                        }
                        MouseArea {
                            id: doneTouch
                            objectName: "doneTouch"
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: AppState.help_visible = false
                        }
                    }
                }
            }

            Rectangle {
                objectName: "divider"
                y: 72
                width: panel.width
                height: 1
                color: Theme.sheetSeparator
            }

            Flickable {
                id: body
                objectName: "body"
                y: 73
                width: panel.width
                height: Math.max(0, panel.height - 73)
                clip: true
                flickableDirection: Flickable.VerticalFlick
                boundsBehavior: Flickable.StopAtBounds
                contentWidth: Math.max(width, column.minimum_width)
                contentHeight: column.preferred_height

                HelpContentColumn {
                    id: column
                    objectName: "contentColumn"
                    x: (body.contentWidth - width) / 2
                    width: body.width
                    height: body.contentHeight
                }
            }
        }
    }
}
