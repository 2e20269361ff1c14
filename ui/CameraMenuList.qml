import QtQuick

// The open camera list's catcher over the whole home view: a click beside the
// list and its button closes the list and goes no further.
MouseArea {
    // The HomeView whose camera_menu_open it clears.
    property Item view

    onClicked: view.camera_menu_open = false
}
