import QtQuick
import QtQuick.Layouts
import Talvor

// POSITION SENSITIVITY: how far the view moves per metre of head movement on
// each axis, and the response curve of that movement.
ColumnLayout {
    id: root
    spacing: 6
    // The narrowest the group can be without squeezing its title or a row.
    Layout.minimumWidth: Math.max(header.implicitWidth,
                                  ...[posX, posY, posZ, posGamma].map(row => row.Layout.minimumWidth + 28))

    SectionHeader {
        id: header
        objectName: "PositionSensitivityHeader"
        text: "POSITION SENSITIVITY"
    }
    SectionCard {
        objectName: "positionCard"
        SliderRow {
            id: posX
            objectName: "pos_x_row"
            label: "Lateral"
            minimum: 0
            maximum: 1.5
            value_text: fixed(AppState.pos_x, 2, " m")
            Binding on value { value: AppState.pos_x }
            onEdited: (v) => AppState.pos_x = v
            onChanged: AppState.settings_changed()
        }
        SliderRow {
            id: posY
            objectName: "pos_y_row"
            label: "Vertical"
            minimum: 0
            maximum: 1.5
            value_text: fixed(AppState.pos_y, 2, " m")
            Binding on value { value: AppState.pos_y }
            onEdited: (v) => AppState.pos_y = v
            onChanged: AppState.settings_changed()
        }
        SliderRow {
            id: posZ
            objectName: "pos_z_row"
            label: "Depth"
            minimum: 0
            maximum: 1.5
            value_text: fixed(AppState.pos_z, 2, " m")
            Binding on value { value: AppState.pos_z }
            onEdited: (v) => AppState.pos_z = v
            onChanged: AppState.settings_changed()
        }
        SliderRow {
            id: posGamma
            objectName: "pos_gamma_row"
            label: "Response gamma"
            minimum: 0.3
            maximum: 1.5
            value_text: fixed(AppState.pos_gamma, 2, "")
            Binding on value { value: AppState.pos_gamma }
            onEdited: (v) => AppState.pos_gamma = v
            onChanged: AppState.settings_changed()
        }
    }
}
