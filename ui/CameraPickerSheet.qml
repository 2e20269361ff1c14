import QtQuick
import Talvor

// The "Choose a Camera" sheet as the window hosts it: the picker filling the
// area the window gives it (its width and the content area's height).
Item {
    id: root

    CameraPicker {
        objectName: "CameraPicker"
        width: root.width
        height: root.height
    }
}
