import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Talvor

// One camera of a camera list: a look through it ("…" until a picture
// exists), its name, empty space and a button at the right end. CameraRow
// (the Camera page) and CameraChoiceRow (the camera picker) set what differs.
Item {
    id: root
    // The row's entry of AppState.camera_names and its position there.
    property string name: ""
    property int index: 0

    property real spacing: 8
    property string button_text: ""
    property bool button_primary: false
    // The picker centres its button in the row; the page keeps it at the top.
    property bool button_centred: false
    property string thumbnail_name: ""
    signal button_clicked()

    // The thumbnail, the whole name and the button. Given less, the row
    // keeps them all: the name and the button reach past its right edge.
    readonly property real minimum_width: 96 + nameText.implicitWidth + Math.max(button.implicitWidth, 40)
                                          + 3 * spacing

    implicitWidth: minimum_width
    implicitHeight: 54
    Layout.minimumHeight: 54
    Layout.preferredHeight: 54
    Layout.maximumHeight: 54

    RowLayout {
        id: cells
        objectName: "cells"
        width: root.width
        height: 54
        spacing: root.spacing

        Rectangle {
            id: frame
            objectName: "thumbnailFrame"
            Layout.preferredWidth: 96
            Layout.minimumWidth: 96
            Layout.maximumWidth: 96
            Layout.preferredHeight: 54
            Layout.alignment: Qt.AlignTop
            color: Theme.thumbnailBackground
            border.width: 1
            border.color: Theme.thumbnailBorder
            radius: 6

            Text {
                objectName: "placeholder"
                width: 96
                height: 54
                text: "…"
                textFormat: Text.PlainText
                color: Theme.textSecondary
                font.pixelSize: 16
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Loader {
                objectName: root.thumbnail_name + "Loader"
                active: root.index < AppState.camera_thumbnails.count
                width: 96
                height: 54
                sourceComponent: Item {
                    objectName: root.thumbnail_name
                    Accessible.role: Accessible.Graphic

                    // An empty entry has no source (an empty image would warn);
                    // the placeholder then shows through.
                    Image {
                        id: picture
                        objectName: "image"
                        width: 96
                        height: 54
                        source: AppState.camera_thumbnails.get(root.index)
                        fillMode: Image.PreserveAspectCrop
                        visible: false
                    }
                    // The frame's rounded inside, within its border.
                    Item {
                        id: inside
                        width: 96
                        height: 54
                        visible: false
                        Rectangle {
                            x: 1
                            y: 1
                            width: 94
                            height: 52
                            radius: 5
                            color: "black"
                        }
                    }
                    OpacityMask {
                        objectName: "clip"
                        anchors.fill: parent
                        source: picture
                        maskSource: inside
                    }
                }
            }
        }

        Text {
            id: nameText
            objectName: "name"
            Layout.fillHeight: true
            Layout.minimumWidth: implicitWidth
            text: root.name
            textFormat: Text.PlainText
            color: Theme.textPrimary
            font.pixelSize: 15
            wrapMode: Text.NoWrap
            elide: Text.ElideNone
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Item {
            objectName: "spacer"
            Layout.fillWidth: true
            Layout.fillHeight: true
        }

        Item {
            id: buttonCell
            objectName: "buttonCell"
            Layout.fillHeight: true
            Layout.minimumWidth: 40
            Layout.preferredWidth: Math.max(button.implicitWidth, 40)

            ActionButton {
                id: button
                objectName: "button"
                y: root.button_centred ? Math.max(buttonCell.height - 32, 0) / 2 : 0
                width: Math.max(buttonCell.width, 40)
                height: 32
                text: root.button_text
                primary: root.button_primary
                onClicked: root.button_clicked()
            }
        }
    }
}
