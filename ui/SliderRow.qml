import QtQuick
import QtQuick.Layouts

// A labelled slider of the settings pages: the label at the left, the value as
// text at the right, a 28 px slider under them across the row.
//
// Link it to a setting with a Binding on `value` (it survives the row's own
// writes), write the setting in onEdited and report the edit in onChanged:
//
//     SliderRow {
//         label: "Max Yaw"; minimum: 0; maximum: 180
//         value_text: fixed(AppState.max_yaw, 1, "°")
//         Binding on value { value: AppState.max_yaw }
//         onEdited: (v) => AppState.max_yaw = v
//         onChanged: AppState.settings_changed()
//     }
Item {
    id: root
    property string label: ""
    property string value_text: ""
    property real minimum: 0
    property real maximum: 1
    property real step: 0
    property real value: 0
    // Shadows Item.enabled, which would also shut the slider off: a row that is
    // not enabled is only dimmed, and its edits are not reported as `changed`.
    property bool enabled: true

    // Every press and move of the slider, enabled or not, once `value` holds v.
    signal edited(real v)
    // The same, after `edited`, while the row is enabled.
    signal changed(real v)

    // The read-out of a setting: `decimals` digits after a "." (whatever the
    // locale), then the unit as it stands, with its own leading space if any.
    function fixed(v, decimals, unit) {
        return Number(v).toFixed(decimals) + unit
    }

    opacity: enabled ? 1 : 0.4
    implicitWidth: labelText.implicitWidth + readout.implicitWidth
    implicitHeight: column.implicitHeight
    Layout.fillWidth: true
    Layout.minimumWidth: implicitWidth

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 2

        RowLayout {
            objectName: "titleLine"
            spacing: 0
            Layout.fillWidth: true

            Text {
                id: labelText
                objectName: "label"
                text: root.label
                textFormat: Text.PlainText
                color: Theme.textPrimary
                font.pixelSize: 15
                Layout.fillHeight: true
                Layout.minimumWidth: implicitWidth
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Item {
                objectName: "gap"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 0
            }
            Text {
                id: readout
                objectName: "readout"
                text: root.value_text
                textFormat: Text.PlainText
                color: Theme.textSecondary
                font.family: "Menlo"
                font.pixelSize: 15
                Layout.fillHeight: true
                Layout.minimumWidth: implicitWidth
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        SettingSlider {
            objectName: "slider"
            minimum: root.minimum
            maximum: root.maximum
            step: root.step
            Layout.fillWidth: true
            Layout.minimumHeight: 28
            Layout.preferredHeight: 28
            Layout.maximumHeight: 28
            Binding on value { value: root.value }
            onChanged: (v) => {
                root.value = v
                root.edited(v)
                if (root.enabled)
                    root.changed(v)
            }
        }
    }
}
