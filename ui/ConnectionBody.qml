import QtQuick
import QtQuick.Layouts
import Talvor

// The Connection page's details: whether X-Plane is detected and how it is
// reached, the diagnostics or the "alive" message, what the Home screen's
// frame-rate badge counts, the output (on Windows) and the connection mode
// with the address fields. Everything follows AppState; the choice rows write
// their setting, then fire. Parts that follow a condition exist only while it
// holds (a Loader, hidden while inactive, so that it takes no spacing).
//
// Its width is the page's content width W.
Flickable {
    id: root

    readonly property real content_width: width - 40
    readonly property bool mode_udp: Math.abs(AppState.connection_mode - 1) < 0.000001
    readonly property bool mode_web_api: Math.abs(AppState.connection_mode - 2) < 0.000001
    readonly property bool mode_auto: Math.abs(AppState.connection_mode) < 0.000001

    readonly property string detected_text: AppState.sim_connected
        ? "X-Plane " + AppState.sim_info_text + " Detected"
        : "X-Plane not detected"
    readonly property string state_text: {
        if (AppState.sim_connected)
            return "Connected via " + AppState.link_status_text
        if (mode_udp)
            return "Looking for X-Plane over UDP"
        if (mode_web_api)
            return "Looking for X-Plane Web API at " + AppState.xplane_host + ":" + AppState.xplane_port
        return "Looking for X-Plane (Web API, then UDP)"
    }
    readonly property string connection_mode_help_text: {
        if (mode_auto)
            return "Auto uses the Web API (X-Plane 12.1.4+) and falls back to UDP, the only option in X-Plane 11."
        if (mode_udp)
            return "UDP works with X-Plane 11 and 12. Use a custom address only when X-Plane runs on another computer."
        return "The Web API needs X-Plane 12.1.4 or later with its Web API enabled (default port 8086). Use a custom address only when X-Plane runs on another computer."
    }

    // The narrowest the column can be without squeezing a row; only a page
    // narrower than that scrolls sideways. Each row stands 14 inside its card.
    readonly property real column_minimum_width: {
        const rows = [badgeSourceRow, connectionModeRow]
        for (const loader of [customAddressSwitchLoader, ipAddressFieldLoader, webApiPortFieldLoader, udpPortFieldLoader]) {
            if (loader.item)
                rows.push(loader.item)
        }
        if (outputSectionLoader.item)
            rows.push(outputSectionLoader.item.target_row)
        return Math.max(...rows.map(row => row.Layout.minimumWidth)) + 28
    }

    contentWidth: Math.max(width, column_minimum_width + 40)
    contentHeight: column.implicitHeight + 24
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    ColumnLayout {
        id: column
        objectName: "bodyColumn"
        x: 20
        y: 12
        // A page too narrow for a row widens the column; the page then scrolls sideways.
        width: Math.max(root.content_width, root.column_minimum_width)
        spacing: 22

        ColumnLayout {
            objectName: "ConnectionStatusGroup"
            spacing: 6
            Layout.fillWidth: true

            SectionHeader { objectName: "ConnectionStatusHeader"; text: "CONNECTION STATUS" }
            SectionCard {
                objectName: "StatusCard"
                RowLayout {
                    objectName: "StatusRow"
                    spacing: 0
                    Layout.fillWidth: true

                    ColumnLayout {
                        objectName: "StatusTextColumn"
                        spacing: 4
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop

                        Text {
                            objectName: "DetectedText"
                            text: root.detected_text
                            textFormat: Text.PlainText
                            color: Theme.textPrimary
                            font.pixelSize: 15
                            wrapMode: Text.NoWrap
                            clip: true
                            Layout.fillWidth: true
                            Layout.minimumWidth: 0
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        Text {
                            objectName: "StateText"
                            text: root.state_text
                            textFormat: Text.PlainText
                            color: Theme.textSecondary
                            font.pixelSize: 12
                            font.italic: true
                            wrapMode: Text.NoWrap
                            clip: true
                            Layout.fillWidth: true
                            Layout.minimumWidth: 0
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        Loader {
                            objectName: "DiagnosticsToggleLoader"
                            active: !AppState.sim_connected
                            visible: active
                            Layout.fillWidth: true
                            sourceComponent: Component { DiagnosticsToggle { objectName: "DiagnosticsToggle" } }
                        }
                    }
                    TintedIcon {
                        objectName: "StatusIcon"
                        source: Qt.resolvedUrl("icons/link.status.svg")
                        color: AppState.sim_connected ? Theme.linkGood : Theme.linkFailed
                        Layout.preferredWidth: 28
                        Layout.minimumWidth: 28
                        Layout.maximumWidth: 28
                        Layout.preferredHeight: 28
                        Layout.alignment: Qt.AlignTop
                        Accessible.role: Accessible.Graphic
                        Accessible.name: AppState.sim_connected ? "Connected" : "Not connected"
                    }
                }
            }
        }

        Loader {
            objectName: "DiagnosticsPanelLoader"
            active: !AppState.sim_connected && AppState.diagnostics_visible
            visible: active
            Layout.fillWidth: true
            sourceComponent: Component { DiagnosticsPanel { objectName: "DiagnosticsPanel" } }
        }

        Loader {
            objectName: "ConnectionAliveMessageLoader"
            active: AppState.sim_connected
            visible: active
            Layout.fillWidth: true
            sourceComponent: Component {
                HelpText {
                    objectName: "ConnectionAliveMessage"
                    // The address as plain text, without its scheme: not a link.
                    text: "Your connection is alive and kicking!  Join us on Discord: "
                          + WebLinks.community_invite_address.replace(/^https:\/\//, "")
                }
            }
        }

        ColumnLayout {
            objectName: "FpsBadgeGroup"
            spacing: 6
            Layout.fillWidth: true

            SectionHeader { objectName: "FpsBadgeHeader"; text: "FPS BADGE" }
            SectionCard {
                objectName: "BadgeCard"
                ChoiceRow {
                    id: badgeSourceRow
                    objectName: "BadgeSourceRow"
                    label: "Show"
                    choices: ["X-Plane", "Camera", "Both"]
                    value: AppState.fps_source
                    onChosen: (k) => {
                        AppState.fps_source = k
                        AppState.settings_changed()
                    }
                }
            }
            HelpText {
                objectName: "FpsBadgeHelp"
                text: "What the badge on the Home screen counts: the frame rate X-Plane draws at, the frame rate the tracking camera delivers, or both."
            }
        }

        Loader {
            id: outputSectionLoader
            objectName: "OutputSectionLoader"
            active: AppState.platform_windows
            visible: active
            Layout.fillWidth: true
            sourceComponent: Component { OutputSection { objectName: "OutputSection" } }
        }

        ColumnLayout {
            objectName: "ConnectionModeGroup"
            spacing: 6
            Layout.fillWidth: true

            SectionHeader { objectName: "ConnectionModeHeader"; text: "CONNECTION MODE" }
            SectionCard {
                objectName: "ModeCard"
                ChoiceRow {
                    id: connectionModeRow
                    objectName: "ConnectionModeRow"
                    label: "Mode"
                    choices: ["Auto", "UDP", "Web API"]
                    value: AppState.connection_mode
                    // The link hears of a new mode only through a reconnect.
                    onChosen: (k) => {
                        AppState.connection_mode = k
                        AppState.settings_changed()
                        AppState.xplane_reconnect()
                    }
                }
                Loader {
                    id: customAddressSwitchLoader
                    objectName: "CustomAddressSwitchLoader"
                    active: !root.mode_auto
                    visible: active
                    Layout.fillWidth: true
                    sourceComponent: Component { CustomAddressSwitch { objectName: "CustomAddressSwitch" } }
                }
                Loader {
                    id: ipAddressFieldLoader
                    objectName: "IpAddressFieldLoader"
                    active: !root.mode_auto && AppState.custom_connection
                    visible: active
                    Layout.fillWidth: true
                    sourceComponent: Component {
                        ConnectionFieldRow {
                            objectName: "IpAddressField"
                            label: "X-Plane IP Address"
                            value: AppState.xplane_host
                            onEdited: (text) => AppState.xplane_host = text
                            onReturned: AppState.settings_changed()
                        }
                    }
                }
                Loader {
                    id: webApiPortFieldLoader
                    objectName: "WebApiPortFieldLoader"
                    active: root.mode_web_api && AppState.custom_connection
                    visible: active
                    Layout.fillWidth: true
                    sourceComponent: Component {
                        ConnectionFieldRow {
                            objectName: "WebApiPortField"
                            label: "X-Plane Web API Port"
                            digits_only: true
                            value: AppState.xplane_port
                            onEdited: (text) => AppState.xplane_port = text
                            onReturned: AppState.settings_changed()
                        }
                    }
                }
                Loader {
                    id: udpPortFieldLoader
                    objectName: "UdpPortFieldLoader"
                    active: root.mode_udp && AppState.custom_connection
                    visible: active
                    Layout.fillWidth: true
                    sourceComponent: Component {
                        ConnectionFieldRow {
                            objectName: "UdpPortField"
                            label: "X-Plane UDP Port"
                            digits_only: true
                            value: AppState.xplane_udp_port
                            onEdited: (text) => AppState.xplane_udp_port = text
                            onReturned: AppState.settings_changed()
                        }
                    }
                }
            }
            Loader {
                objectName: "ConnectionModeNoteLoader"
                active: root.connection_mode_help_text !== ""
                visible: active
                Layout.fillWidth: true
                sourceComponent: Component {
                    HelpText { objectName: "ConnectionModeNote"; text: root.connection_mode_help_text }
                }
            }
        }
    }
}
