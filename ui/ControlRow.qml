import QtQuick
import Talvor

// The row of home controls, centred: recenter, rebase, the START dial, stop
// and glance, 20 px apart (580 px in all), as tall as the dial.
Item {
    id: root
    // The HomeView: which buttons are enabled, and the callbacks they fire.
    property Item view

    readonly property real content_x: (width - 580) / 2
    readonly property alias dial: dial

    height: 180

    RoundIconButton {
        objectName: "RecenterButton"
        x: root.content_x
        height: root.height
        enabled: root.view.recenter_enabled
        icon: Qt.resolvedUrl("icons/ht.recenter.svg")
        onClicked: root.view.recenter_clicked()
    }
    RoundIconButton {
        objectName: "RebaseButton"
        x: root.content_x + 100
        height: root.height
        enabled: root.view.rebase_enabled
        icon: Qt.resolvedUrl("icons/ht.rebase.svg")
        onClicked: root.view.rebase_clicked()
    }
    StartDial {
        id: dial
        objectName: "StartDial"
        x: root.content_x + 200
        view: root.view
    }
    RoundIconButton {
        objectName: "StopButton"
        x: root.content_x + 400
        height: root.height
        enabled: root.view.stop_enabled
        icon: Qt.resolvedUrl("icons/ht.stop.svg")
        onClicked: root.view.stop_clicked()
    }
    RoundIconButton {
        objectName: "GlanceButton"
        x: root.content_x + 500
        height: root.height
        enabled: AppState.tracking_running
        icon: Qt.resolvedUrl("icons/ht.glance.svg")
        icon_color: AppState.glance_active ? Theme.warning : Theme.textPrimary
        onClicked: root.view.glance_clicked()
    }
}
