import QtQuick
import Talvor

// The update sheet: a dimmed backdrop that keeps the pointer from the window
// beneath, and a centred panel showing what the update check and the
// installer report. The host sizes it to the content area. The sheet changes
// nothing itself; its buttons only fire AppState callbacks.
Item {
    id: sheet

    readonly property int updateState: AppState.update_state

    Rectangle {
        objectName: "backdrop"
        anchors.fill: parent
        color: Theme.noticeBackdrop

        // Nothing beneath the sheet can be clicked, hovered or scrolled, and a
        // click here does not close it.
        MouseArea {
            objectName: "blocker"
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onWheel: (wheel) => wheel.accepted = true
        }
    }

    RoundedShadow {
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

        readonly property real columnWidth: width - 56
        // The present cells of the column, top to bottom, and where they go.
        readonly property var cells: [title, latestCell, versionCell, notesCell, noticeCell,
                                      progressCell, messageCell, row].filter(cell => cell.present)
        readonly property var requests: cells.map(cell => cell.request)
        readonly property var placed: BoxLayout.place(requests, height, 28, 28, 14)

        function slot(cell) {
            const i = cells.indexOf(cell)
            return i < 0 || i >= placed.length ? { position: 0, size: 0 } : placed[i]
        }

        width: Math.min(sheet.width - 80, 480)
        // The column's preferred height and 56 to spare; centred even when
        // that is more than the sheet's height.
        height: BoxLayout.preferredLength(requests, 28, 28, 14) + 56
        x: (sheet.width - width) / 2
        y: (sheet.height - height) / 2
        radius: 24
        color: Theme.updatePanel
        border.width: 1
        border.color: Theme.cardBorder

        // A conditional child of the column: a text asks for the height of its
        // wrapped text in whole pixels.
        component ColumnCell: Loader {
            id: cell
            readonly property bool present: active
            property real contentHeight: item ? Math.ceil(item.implicitHeight) : 0
            property var request: ({ minimum: contentHeight, preferred: contentHeight })
            x: 28
            y: panel.slot(cell).position
            width: panel.columnWidth
            height: panel.slot(cell).size
        }

        Text {
            id: title
            objectName: "title"
            readonly property bool present: true
            readonly property real lineHeight: Math.ceil(implicitHeight)
            readonly property var request: ({ minimum: lineHeight, preferred: lineHeight })
            x: 28
            y: panel.slot(title).position
            width: panel.columnWidth
            height: panel.slot(title).size
            text: sheet.updateState === 1 ? "Checking for updates…"
                : sheet.updateState === 5 ? "You're up to date"
                : sheet.updateState === 6 ? "Update problem"
                : "Update available"
            textFormat: Text.PlainText
            clip: true
            color: Theme.textPrimary
            font.pixelSize: 22
            font.weight: Font.Bold
        }

        ColumnCell {
            id: latestCell
            objectName: "latestVersionCell"
            active: sheet.updateState === 5
            sourceComponent: UpdateLatestVersionText {}
        }
        ColumnCell {
            id: versionCell
            objectName: "versionTitleCell"
            active: sheet.updateState >= 2 && sheet.updateState <= 4
            sourceComponent: UpdateVersionTitle {}
        }
        ColumnCell {
            id: notesCell
            objectName: "releaseNotesCell"
            active: (sheet.updateState === 2 || sheet.updateState === 3) && AppState.update_notes !== ""
            contentHeight: item ? Math.ceil(item.fullHeight) : 0
            request: ({ minimum: contentHeight, preferred: contentHeight, maximum: 220 })
            sourceComponent: UpdateReleaseNotes {}
        }
        ColumnCell {
            id: noticeCell
            objectName: "unsupportedNoticeCell"
            active: sheet.updateState === 2 && AppState.update_required
            sourceComponent: UpdateUnsupportedNotice {}
        }
        ColumnCell {
            id: progressCell
            objectName: "progressBarCell"
            active: sheet.updateState === 3
            request: ({ minimum: 6, preferred: 6, maximum: 6, stretch: 1 })
            sourceComponent: UpdateProgressBar {}
        }
        ColumnCell {
            id: messageCell
            objectName: "messageCell"
            active: AppState.update_message !== ""
            sourceComponent: UpdateMessage {}
        }

        // The buttons, left to right, each at its label's width and an equal
        // share of the rest of the row.
        Item {
            id: row
            objectName: "buttonRow"
            readonly property bool present: true
            readonly property var buttons: [laterButton, installButton, okButton].filter(b => b.active)
            readonly property var placed: BoxLayout.place(
                buttons.map(b => b.request), width, 0, 0, 12)
            // Without buttons the row has no height of its own and takes all
            // the spare height of the column.
            readonly property var request: buttons.length > 0
                ? { minimum: 48, preferred: 48, maximum: 48 }
                : { minimum: 0, preferred: 0, stretch: 1 }

            function slot(button) {
                const i = buttons.indexOf(button)
                return i < 0 || i >= placed.length ? { position: 0, size: 0 } : placed[i]
            }

            x: 28
            y: panel.slot(row).position
            width: panel.columnWidth
            height: panel.slot(row).size

            // A button asks for its label's width.
            component RowButton: Loader {
                id: button
                readonly property real labelWidth: item ? item.implicitWidth : 0
                readonly property var request: ({ minimum: labelWidth, preferred: labelWidth })
                x: row.slot(button).position
                width: row.slot(button).size
                height: 48
            }

            RowButton {
                id: laterButton
                objectName: "laterButton"
                active: sheet.updateState === 2 && !AppState.update_required
                sourceComponent: UpdateLaterButton {}
            }
            RowButton {
                id: installButton
                objectName: "installButton"
                active: sheet.updateState === 2
                sourceComponent: UpdateInstallButton {}
            }
            RowButton {
                id: okButton
                objectName: "okButton"
                active: sheet.updateState >= 4 && sheet.updateState <= 6
                sourceComponent: UpdateOkButton {}
            }
        }
    }
}
