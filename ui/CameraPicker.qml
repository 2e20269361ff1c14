import QtQuick
import Talvor

// The "Choose a Camera" sheet: a dimmed backdrop that keeps the pointer from
// the window beneath, and a centred panel with the reason it is shown, the
// cameras found and two buttons. It keeps no state and writes nothing: a
// choice goes to the shell, which closes it. Nothing else closes it: no
// close button, no click outside, no key.
Item {
    id: root

    readonly property int camera_count: AppState.camera_names.count
    readonly property string message_text: AppState.missing_camera_name === ""
        ? "Talvor found more than one camera. Pick the one pointing at you — each thumbnail is a look through that camera. You can change it later in Settings → Camera."
        : "“" + AppState.missing_camera_name + "” is no longer available, so tracking cannot continue with it. Pick another camera, or plug it back in and refresh."

    Rectangle {
        objectName: "backdrop"
        anchors.fill: parent
        color: Theme.pickerBackdrop

        // Clicks, presses, hover and the wheel stop here; a click does nothing.
        MouseArea {
            objectName: "blocker"
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onWheel: (wheel) => wheel.accepted = true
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
        width: Math.min(root.width - 80, 520)
        height: Math.min(root.height - 60, 520)
        x: (root.width - width) / 2
        y: (root.height - height) / 2
        radius: 24
        color: Theme.card
        border.width: 1
        border.color: Theme.cardBorder
        clip: true

        readonly property real column_width: width - 48

        Item {
            objectName: "header"
            width: panel.width
            height: 52

            Text {
                objectName: "title"
                x: (panel.width - width) / 2
                y: (52 - height) / 2
                text: "Choose a Camera"
                textFormat: Text.PlainText
                color: Theme.textPrimary
                font.pixelSize: 17
                font.weight: Font.DemiBold
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Item {
            id: body
            objectName: "body"
            y: 52
            width: panel.width
            height: panel.height - 52

            readonly property real message_height: Math.ceil(message.implicitHeight)
            // Rows 54 high, 10 apart.
            readonly property real rows_height: root.camera_count > 0 ? root.camera_count * 64 - 10 : 0
            // Packed from the top; when short, only the list gives up height.
            readonly property var placed: BoxLayout.place([
                { minimum: message_height, preferred: message_height, maximum: message_height },
                { minimum: 0, preferred: rows_height, maximum: rows_height, stretch: 1 },
                { minimum: 32, preferred: 32, maximum: 32 },
            ], height, 8, 24, 14)

            Text {
                id: message
                objectName: "message"
                x: 24
                y: body.placed[0].position
                width: panel.column_width
                height: body.placed[0].size
                text: root.message_text
                textFormat: Text.PlainText
                color: AppState.missing_camera_name === "" ? Theme.textSecondary : Theme.warning
                font.pixelSize: 14
                wrapMode: Text.WordWrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Flickable {
                id: list
                objectName: "cameraList"
                x: 24
                y: body.placed[1].position
                width: panel.column_width
                height: body.placed[1].size
                // Rows are as wide as the list, or as their widest minimum.
                contentWidth: Math.max(width, rows.widest_minimum)
                contentHeight: body.rows_height
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                Column {
                    id: rows
                    objectName: "rows"
                    width: list.contentWidth
                    spacing: 10

                    readonly property real widest_minimum: {
                        let widest = 0
                        for (let i = 0; i < rowRepeater.count; ++i) {
                            const row = rowRepeater.itemAt(i)
                            if (row)
                                widest = Math.max(widest, row.minimum_width)
                        }
                        return widest
                    }

                    Repeater {
                        id: rowRepeater
                        model: AppState.camera_names
                        delegate: CameraChoiceRow {
                            objectName: "CameraChoiceRow" + model.index
                            name: model.text
                            index: model.index
                            width: rows.width
                        }
                    }
                }
            }

            Item {
                id: buttonRow
                objectName: "buttonRow"
                x: 24
                y: body.placed[2].position
                width: panel.column_width
                height: body.placed[2].size

                // The buttons at the ends at their natural widths, the space between them elastic.
                readonly property var placed: BoxLayout.place([
                    { minimum: 40, preferred: Math.max(useFirstButton.implicitWidth, 40) },
                    { minimum: 0, preferred: 0, stretch: 1 },
                    { minimum: 40, preferred: Math.max(refreshButton.implicitWidth, 40) },
                ], width, 0, 0, 8)

                ActionButton {
                    id: useFirstButton
                    objectName: "useFirstButton"
                    x: buttonRow.placed[0].position
                    y: Math.max(buttonRow.height - 32, 0) / 2
                    width: Math.max(buttonRow.placed[0].size, 40)
                    height: 32
                    text: "Use the first camera"
                    onClicked: {
                        if (root.camera_count > 0)
                            AppState.camera_chosen(0)
                        else
                            AppState.camera_picker_dismissed()
                    }
                }
                ActionButton {
                    id: refreshButton
                    objectName: "refreshButton"
                    x: buttonRow.placed[2].position
                    y: Math.max(buttonRow.height - 32, 0) / 2
                    width: Math.max(buttonRow.placed[2].size, 40)
                    height: 32
                    text: "Refresh list"
                    onClicked: AppState.refresh_cameras()
                }
            }
        }
    }
}
