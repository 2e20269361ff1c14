import QtQuick
import QtQuick.Layouts
import Talvor

// Which answer from X-Plane is missing for the chosen mode, and what to check.
// Shown by the connection body while X-Plane is not connected and the user
// asked for diagnostics.
ColumnLayout {
    id: root
    // The line for the chosen connection mode; any other mode reads as Auto.
    readonly property string diagnostic_text: {
        if (Math.abs(AppState.connection_mode - 1) < 0.000001)
            return "✕  No answer from X-Plane over UDP"
        if (Math.abs(AppState.connection_mode - 2) < 0.000001)
            return "✕  X-Plane Web API not reachable"
        return "✕  No answer from X-Plane (Web API or UDP)"
    }

    spacing: 6
    Layout.fillWidth: true

    SectionHeader { objectName: "DiagnosticsHeader"; text: "DIAGNOSTICS" }
    SectionCard {
        objectName: "DiagnosticsCard"
        Text {
            objectName: "DiagnosticLine"
            text: root.diagnostic_text
            textFormat: Text.PlainText
            color: Theme.linkFailed
            font.pixelSize: 14
            wrapMode: Text.NoWrap
            elide: Text.ElideNone
            // One line, cut at the card's inner edge on a narrow page.
            clip: true
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    HelpText {
        objectName: "DiagnosticsHelp"
        text: "Make sure X-Plane is running and has finished loading. Auto tries the Web API (X-Plane 12.1.4+, port 8086) and then UDP (X-Plane 11 and 12). If X-Plane runs on another computer, check your firewall and use a custom address. Troubleshooting: "
              // The address as plain text, without its scheme: not a link.
              + WebLinks.site_address.replace(/^https:\/\//, "") + "/connection"
    }
}
