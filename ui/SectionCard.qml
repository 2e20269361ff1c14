import QtQuick
import QtQuick.Layouts

// A settings card: its rows stacked 12 apart inside 14 of padding on a
// rounded dark panel, each row as wide as the card less the padding. Rows
// that should take that width set Layout.fillWidth.
Rectangle {
    id: root
    default property alias rows: column.data

    color: Theme.card
    radius: 12
    implicitWidth: column.implicitWidth + 28
    implicitHeight: column.implicitHeight + 28
    Layout.fillWidth: true

    ColumnLayout {
        id: column
        objectName: "cardRows"
        x: 14
        y: 14
        width: root.width - 28
        spacing: 12
    }
}
