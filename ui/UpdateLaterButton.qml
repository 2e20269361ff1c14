import Talvor

// Puts the offered update off and closes the sheet (the shell decides).
UpdateSheetButton {
    text: "Later"
    onClicked: AppState.update_later()
}
