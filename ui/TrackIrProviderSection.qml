import QtQuick
import QtQuick.Layouts
import Talvor

// Whether this program is the registered TrackIR provider, the one action
// that fits (register, or restore the provider from before), and why the last
// attempt failed. The shell does the registering and writes both members.
ColumnLayout {
    id: root
    spacing: 8

    Text {
        objectName: "TrackIrStatusText"
        text: AppState.trackir_registered
              ? "Registered: games and V-Ereduv find Talvor as the TrackIR provider."
              : "Not registered yet. Register Talvor so games and V-Ereduv can find it. This replaces the current TrackIR provider (TrackIR or opentrack) until you restore it."
        textFormat: Text.PlainText
        color: AppState.trackir_registered ? Theme.linkGood : Theme.warning
        font.pixelSize: 13
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    RowLayout {
        objectName: "TrackIrButtonRow"
        spacing: 8
        Layout.fillWidth: true
        Layout.preferredHeight: 32

        Loader {
            objectName: "RegisterButtonLoader"
            active: !AppState.trackir_registered
            visible: active
            Layout.fillWidth: true
            Layout.minimumWidth: 40
            sourceComponent: Component {
                ActionButton {
                    objectName: "RegisterButton"
                    text: "Register as TrackIR provider"
                    primary: true
                    onClicked: AppState.trackir_register()
                }
            }
        }
        Loader {
            objectName: "RestoreButtonLoader"
            active: AppState.trackir_registered
            visible: active
            Layout.fillWidth: true
            Layout.minimumWidth: 40
            sourceComponent: Component {
                ActionButton {
                    objectName: "RestoreButton"
                    text: "Restore previous provider"
                    onClicked: AppState.trackir_restore()
                }
            }
        }
    }
    // A message of blanks is still a message.
    Loader {
        objectName: "TrackIrProviderNoteLoader"
        active: AppState.trackir_message.length > 0
        visible: active
        Layout.fillWidth: true
        sourceComponent: Component {
            HelpText {
                objectName: "TrackIrProviderNote"
                text: AppState.trackir_message
                color: Theme.linkFailed
            }
        }
    }
}
