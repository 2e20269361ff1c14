import Talvor

// Closes the sheet after an outcome; the same callback as "Later".
UpdateSheetButton {
    text: "OK"
    primary: true
    onClicked: AppState.update_later()
}
