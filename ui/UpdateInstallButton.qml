import Talvor

// Starts the download and installation of the offered update.
UpdateSheetButton {
    text: "Install update"
    primary: true
    onClicked: AppState.update_install_pressed()
}
