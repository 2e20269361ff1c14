import QtQuick
import Talvor

// The cameras drawer: rounded on its left, with a header ("Cameras", "Done"),
// the three tabs, the panel of the selected tab and, under it, the notice of a
// button learn. The window slides it in from the right; the panel follows
// AppState.cameras_tab whether the drawer is in or out.
Item {
    id: root
    // The window hides the shadow while the drawer lies outside it.
    property bool shadow_visible: true

    readonly property real _radius: 18
    readonly property real _shadowReach: 48

    // Done, the backdrop and Escape all close the sheet this way.
    function close() {
        if (AppState.learning_action !== "")
            AppState.controller_learn_cancel()
        AppState.cameras_open = false
    }

    // The shadow falls left of the drawer; it is cut at the sheet's top and
    // bottom so that it never darkens a menu bar above.
    Item {
        x: -root._shadowReach
        width: root.width + root._shadowReach
        height: root.height
        clip: true
        visible: root.shadow_visible
        RoundedShadow {
            objectName: "drawerShadow"
            x: root._shadowReach
            width: root.width
            height: root.height
            radius: root._radius
            color: Theme.drawerShadow
            blur: 40
        }
    }

    Item {
        id: drawer
        objectName: "drawer"
        width: root.width
        height: root.height
        clip: true

        // Clicks, wheel turns and hovers on the drawer stop here, never
        // reaching the backdrop below.
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onWheel: (wheel) => wheel.accepted = true
        }

        // Rounded on the left only: the shapes run past the right edge,
        // which cuts their right corners off, so the right border is drawn
        // apart. The border lies over the black: a rectangle's own border
        // would show what is behind the drawer through it.
        Rectangle {
            objectName: "drawerShape"
            width: drawer.width + root._radius
            height: drawer.height
            radius: root._radius
            color: Theme.sheetBackground
        }
        Rectangle {
            objectName: "drawerBorder"
            width: drawer.width + root._radius
            height: drawer.height
            radius: root._radius
            color: "transparent"
            border.width: 1
            border.color: Theme.sheetEdge
        }
        Rectangle {
            x: drawer.width - 1
            y: 1
            width: 1
            height: drawer.height - 2
            color: Theme.sheetEdge
        }

        // Everything inside the border; the content keeps the drawer's own
        // coordinates.
        Item {
            x: 1
            y: 1
            width: drawer.width - 2
            height: drawer.height - 2
            clip: true

            // Header 52, tabs 44, separator 1, then the panel and the
            // notices.
            Item {
                objectName: "content"
                x: -1
                y: -1
                width: drawer.width
                height: drawer.height

                Item {
                    objectName: "header"
                    width: drawer.width
                    height: 52

                    // The fill follows the drawer's inner top-left curve.
                    Item {
                        x: 1
                        y: 1
                        width: drawer.width - 2
                        height: 51
                        clip: true
                        Rectangle {
                            width: parent.width + root._radius
                            height: parent.height + root._radius
                            radius: root._radius - 1
                            color: Theme.sheetBar
                        }
                    }

                    Text {
                        objectName: "camerasTitle"
                        x: 18
                        height: 52
                        text: "Cameras"
                        color: Theme.textPrimary
                        font.pixelSize: 17
                        font.weight: Font.DemiBold
                        verticalAlignment: Text.AlignVCenter
                    }

                    Text {
                        id: done
                        objectName: "camerasDone"
                        width: Math.min(implicitWidth, drawer.width - 16)
                        x: drawer.width - 16 - width
                        height: 52
                        text: "Done"
                        color: Theme.accent
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                        verticalAlignment: Text.AlignVCenter
                        MouseArea {
                            objectName: "camerasDoneTouch"
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: root.close()
                        }
                    }
                }

                Item {
                    objectName: "tabRow"
                    y: 52
                    width: drawer.width
                    height: 44

                    // 10 px padding each side, 4 px between the tabs.
                    Repeater {
                        model: ["Custom", "Default", "Quick Views"]
                        CamerasTabButton {
                            required property int index
                            required property string modelData
                            objectName: "tab" + index
                            x: 10 + index * (width + 4)
                            y: 9
                            width: (drawer.width - 28) / 3
                            label: modelData
                            selected: AppState.cameras_tab === index
                            onClicked: AppState.cameras_tab = index
                        }
                    }
                }

                Rectangle {
                    objectName: "separator"
                    y: 96
                    width: drawer.width
                    height: 1
                    color: Theme.sheetSeparator
                }

                // Each as high as it asks to be at the drawer's width (an
                // emptied loader would keep its last height); what does not
                // fit is cut at the drawer's foot.
                Loader {
                    id: panel
                    objectName: "panelLoader"
                    y: 97
                    width: drawer.width
                    height: item ? item.implicitHeight : 0
                    sourceComponent: {
                        switch (AppState.cameras_tab) {
                        case 0: return customPanel
                        case 1: return defaultPanel
                        case 2: return quickViewsPanel
                        default: return null
                        }
                    }
                }
                Loader {
                    id: prompt
                    objectName: "assignPromptLoader"
                    y: panel.y + panel.height
                    width: drawer.width
                    height: item ? item.implicitHeight : 0
                    active: AppState.learning_action !== ""
                    sourceComponent: Component { AssignButtonPrompt {} }
                }
                Loader {
                    objectName: "controllerOffLoader"
                    y: prompt.y + prompt.height
                    width: drawer.width
                    height: item ? item.implicitHeight : 0
                    active: AppState.learning_action === "" && !AppState.controller_enabled
                    sourceComponent: Component { ControllerOffNotice {} }
                }
            }
        }
    }

    Component { id: customPanel; CustomCamerasPanel {} }
    Component { id: defaultPanel; DefaultCamerasPanel {} }
    Component { id: quickViewsPanel; QuickViewsPanel {} }
}
