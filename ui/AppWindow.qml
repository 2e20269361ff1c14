import QtQuick
import QtQuick.Window

Window {
    id: root
    title: "Talvor"
    width: 960
    height: 640
    visible: true
    color: Theme.windowBackground
}
