import QtQuick
import Talvor

// Shown while nothing is being learned and the remote controller is off.
CamerasSheetNotice {
    text: "Remote Controller is off: turn it on in Settings to use its buttons."
    color: Theme.textDimmed
}
