import QtQuick
import QtQuick.Layouts
import Talvor

// DEADZONES: how far the head may move before the view follows, in degrees
// for the rotations and in centimetres for the movements, as held in the
// settings (the tracker converts the centimetres).
ColumnLayout {
    id: root
    spacing: 6
    // The narrowest the group can be without squeezing its title or a row.
    Layout.minimumWidth: Math.max(header.implicitWidth,
                                  ...[dzYaw, dzPitch, dzRoll, dzX, dzY, dzZ].map(row => row.Layout.minimumWidth + 28))

    SectionHeader {
        id: header
        objectName: "DeadzonesHeader"
        text: "DEADZONES"
    }
    SectionCard {
        objectName: "deadzoneCard"
        SliderRow {
            id: dzYaw
            objectName: "dz_yaw_row"
            label: "Yaw"
            minimum: 0
            maximum: 6
            value_text: fixed(AppState.dz_yaw, 2, "°")
            Binding on value { value: AppState.dz_yaw }
            onEdited: (v) => AppState.dz_yaw = v
            onChanged: AppState.settings_changed()
        }
        SliderRow {
            id: dzPitch
            objectName: "dz_pitch_row"
            label: "Pitch"
            minimum: 0
            maximum: 6
            value_text: fixed(AppState.dz_pitch, 2, "°")
            Binding on value { value: AppState.dz_pitch }
            onEdited: (v) => AppState.dz_pitch = v
            onChanged: AppState.settings_changed()
        }
        SliderRow {
            id: dzRoll
            objectName: "dz_roll_row"
            label: "Roll"
            minimum: 0
            maximum: 6
            value_text: fixed(AppState.dz_roll, 2, "°")
            Binding on value { value: AppState.dz_roll }
            onEdited: (v) => AppState.dz_roll = v
            onChanged: AppState.settings_changed()
        }
        SliderRow {
            id: dzX
            objectName: "dz_x_row"
            label: "Lateral"
            minimum: 0
            maximum: 3
            value_text: fixed(AppState.dz_x, 1, " cm")
            Binding on value { value: AppState.dz_x }
            onEdited: (v) => AppState.dz_x = v
            onChanged: AppState.settings_changed()
        }
        SliderRow {
            id: dzY
            objectName: "dz_y_row"
            label: "Vertical"
            minimum: 0
            maximum: 3
            value_text: fixed(AppState.dz_y, 1, " cm")
            Binding on value { value: AppState.dz_y }
            onEdited: (v) => AppState.dz_y = v
            onChanged: AppState.settings_changed()
        }
        SliderRow {
            id: dzZ
            objectName: "dz_z_row"
            label: "Depth"
            minimum: 0
            maximum: 3
            value_text: fixed(AppState.dz_z, 1, " cm")
            Binding on value { value: AppState.dz_z }
            onEdited: (v) => AppState.dz_z = v
            onChanged: AppState.settings_changed()
        }
    }
}
