import QtQuick
import Talvor

// Shown while a controller button is being learned, whichever screen asked.
CamerasSheetNotice {
    text: "Hold the controller button you want to use."
    color: Theme.accent
    weight: Font.Bold
}
