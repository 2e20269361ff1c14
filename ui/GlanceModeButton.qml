import QtQuick
import QtQuick.Layouts
import Talvor

// One glance mode of the Head Tracking page: selected while it is the mode in
// use; a click chooses it (again, if it already is) and reports the change.
ActionButton {
    // The mode's position in the list, the value glance_mode takes for it.
    property int index: 0
    property string mode_text: ""

    text: mode_text
    primary: AppState.glance_mode === index
    // Its own width, squeezed down to 40 when the row is short of room (a
    // layout shrinks only cells that fill, so it fills up to its own width).
    Layout.fillWidth: true
    Layout.maximumWidth: Math.ceil(implicitWidth)
    Layout.minimumWidth: 40
    Layout.minimumHeight: 32
    Layout.maximumHeight: 32

    onClicked: {
        AppState.glance_mode = index
        AppState.settings_changed()
    }
}
