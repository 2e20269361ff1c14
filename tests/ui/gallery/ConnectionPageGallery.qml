import QtQuick
import Talvor

// The Connection page on the settings sheet's background, for people to
// look at; its host is `host_width` wide (the window's width unless set).
// Render it with talvor-snapshot --file; it fills the window it is shown in.
Rectangle {
    id: root
    width: parent ? parent.width : 760
    height: parent ? parent.height : 900
    color: Theme.sheetBackground

    property real host_width: width

    ConnectionPage {
        width: root.host_width
        height: root.height
    }
}
