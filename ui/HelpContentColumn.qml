import QtQuick
import Talvor

// The help sheet's scrolling content: QUICK START, CONTROLS with the tip,
// GET HELP with its cards, and the footer, in eleven cells 10 apart. The
// sheet sets the width (the panel's) and reads preferred_height and
// minimum_width back.
Item {
    id: column

    // "https://" and the host; the pages' addresses append their path.
    readonly property string siteAddress: WebLinks.site_address
    readonly property real innerWidth: width - 48

    // The cells in order, each asking for exactly its own height.
    readonly property var cellItems: [quickStartHeading, stepsPanel, gap1, controlsHeading, controlsPanel,
                                      tipRow, gap2, getHelpHeading, cardsRow, gap3, footerRow]
    readonly property var cells: cellItems.map(item => ({ minimum: item.cellHeight, maximum: item.cellHeight }))
    readonly property var placed: BoxLayout.place(cells, height, 18, 24, 10)
    // The height the column asks for; the sheet's panel and the scroll view
    // follow it.
    property real preferred_height: BoxLayout.preferredLength(cells, 18, 24, 10)
    // Below this width the cards no longer fit and the row runs over.
    readonly property real minimum_width: 48 + Math.max(cardsRow.minimumWidth, footerRow.groupWidth)

    function slot(item) {
        const i = cellItems.indexOf(item)
        return i < 0 || i >= placed.length ? { position: 0, size: 0 } : placed[i]
    }

    // A cell of the column: 24 in from both sides, where the column puts it.
    component Cell: Item {
        id: cell
        property real cellHeight: 0
        x: 24
        y: column.slot(cell).position
        width: column.innerWidth
        height: column.slot(cell).size
    }
    component Heading: HelpSectionHeading {
        id: heading
        readonly property real cellHeight: Math.ceil(implicitHeight)
        x: 24
        y: column.slot(heading).position
        width: column.innerWidth
        height: column.slot(heading).size
    }
    // A rounded panel stacking its rows 16 inside its edges.
    component Inset: Rectangle {
        id: inset
        property var rows: []
        property real spacing: 0
        readonly property var placed: BoxLayout.place(
            rows.map(row => ({ minimum: row.rowHeight, maximum: row.rowHeight })), height, 16, 16, spacing)
        readonly property real cellHeight: BoxLayout.preferredLength(
            rows.map(row => ({ minimum: row.rowHeight })), 16, 16, spacing)
        function slot(row) {
            const i = rows.indexOf(row)
            return i < 0 || i >= placed.length ? { position: 0, size: 0 } : placed[i]
        }
        x: 24
        y: column.slot(inset).position
        width: column.innerWidth
        height: column.slot(inset).size
        radius: 14
        color: Theme.helpInset
    }
    component StepRow: HelpStepRow {
        id: stepRow
        readonly property real rowHeight: implicitHeight
        x: 16
        y: stepsPanel.slot(stepRow).position
        width: stepsPanel.width - 32
        height: stepsPanel.slot(stepRow).size
    }
    component ControlRow: HelpControlRow {
        id: controlRow
        readonly property real rowHeight: implicitHeight
        x: 16
        y: controlsPanel.slot(controlRow).position
        width: controlsPanel.width - 32
        height: controlsPanel.slot(controlRow).size
    }
    component ControlDivider: Rectangle {
        id: divider
        readonly property real rowHeight: 1
        x: 16
        y: controlsPanel.slot(divider).position
        width: controlsPanel.width - 32
        height: 1
        color: Theme.divider
    }

    component Separator: HelpSheetText {
        text: "\u00B7"
        color: Theme.textDimmed
        font.pixelSize: 12
    }

    Heading {
        id: quickStartHeading
        objectName: "quickStartHeading"
        text: "QUICK START"
    }
    Inset {
        id: stepsPanel
        objectName: "stepsPanel"
        spacing: 12
        rows: [step1, step2, step3]

        StepRow {
            id: step1
            objectName: "stepRow1"
            number: "1"
            text: "In X-Plane, center your default cockpit view."
        }
        StepRow {
            id: step2
            objectName: "stepRow2"
            number: "2"
            text: "Press Start. During the countdown, look straight out the windshield or at your preferred point of view."
        }
        StepRow {
            id: step3
            objectName: "stepRow3"
            number: "3"
            text: "Move your head to control the cockpit view."
        }
    }
    Cell { id: gap1; objectName: "gap1"; cellHeight: 8 }

    Heading {
        id: controlsHeading
        objectName: "controlsHeading"
        text: "CONTROLS"
    }
    Inset {
        id: controlsPanel
        objectName: "controlsPanel"
        spacing: 10
        rows: [control1, divider1, control2, divider2, control3, divider3, control4, divider4, control5,
               divider5, control6]

        ControlRow {
            id: control1
            objectName: "controlRow1"
            title: "Start"
            description: "Scroll or drag on it to dial how much the tracker intervenes."
        }
        ControlDivider { id: divider1; objectName: "controlDivider1" }
        ControlRow {
            id: control2
            objectName: "controlRow2"
            title: "Recenter"
            description: "Use it when the view feels misaligned."
        }
        ControlDivider { id: divider2; objectName: "controlDivider2" }
        ControlRow {
            id: control3
            objectName: "controlRow3"
            title: "Pause \u2192 Rebase"
            description: "Change your point of view."
        }
        ControlDivider { id: divider3; objectName: "controlDivider3" }
        ControlRow {
            id: control4
            objectName: "controlRow4"
            title: "Glance"
            description: "Turn Glance Mode on or off."
        }
        ControlDivider { id: divider4; objectName: "controlDivider4" }
        ControlRow {
            id: control5
            objectName: "controlRow5"
            title: "Camera"
            description: "Open the Camera Controls."
        }
        ControlDivider { id: divider5; objectName: "controlDivider5" }
        ControlRow {
            id: control6
            objectName: "controlRow6"
            title: "Settings"
            description: "Tracker settings and presets."
        }
    }

    // "Tip" at its own width, the sentence wrapping in the rest.
    Cell {
        id: tipRow
        objectName: "tipRow"
        cellHeight: Math.max(Math.ceil(tipLabel.implicitHeight), Math.ceil(tipText.implicitHeight))

        HelpSheetText {
            id: tipLabel
            objectName: "tipLabel"
            x: 4
            width: implicitWidth
            height: tipRow.height
            text: "Tip"
            color: Theme.accent
            font.pixelSize: 12
            font.weight: Font.Bold
        }
        HelpSheetText {
            id: tipText
            objectName: "tipText"
            x: 4 + tipLabel.width + 8
            width: Math.max(0, tipRow.width - x)
            height: tipRow.height
            text: "Good, even lighting on your face makes tracking steadier."
            wrapMode: Text.WordWrap
            color: Theme.textSecondary
            font.pixelSize: 12
        }
    }
    Cell { id: gap2; objectName: "gap2"; cellHeight: 8 }

    Heading {
        id: getHelpHeading
        objectName: "getHelpHeading"
        text: "GET HELP"
    }
    // Three equal cards, at least 120 wide (the row runs over below that)
    // and at least 96 high, all as tall as the tallest.
    Cell {
        id: cardsRow
        objectName: "cardsRow"
        readonly property var cards: [card1, card2, card3]
        readonly property real minimumWidth: 3 * 120 + 2 * 10
        readonly property var placed: BoxLayout.place(
            cards.map(() => ({ minimum: 120, preferred: 1, stretch: 1 })), width, 0, 0, 10)
        cellHeight: Math.max(96, ...cards.map(card => card.preferredHeight))

        HelpLinkRow {
            id: card1
            objectName: "card1"
            x: cardsRow.placed[0].position
            width: cardsRow.placed[0].size
            height: Math.max(cardsRow.height, 96)
            icon: Qt.resolvedUrl("icons/help.book.svg")
            title: "Help Centre"
            subtitle: "Tutorials and guides"
            address: column.siteAddress + "/track/track-tutorials/"
        }
        HelpLinkRow {
            id: card2
            objectName: "card2"
            x: cardsRow.placed[1].position
            width: cardsRow.placed[1].size
            height: Math.max(cardsRow.height, 96)
            icon: Qt.resolvedUrl("icons/help.chat.svg")
            title: "Discord"
            subtitle: "Ask the community"
            address: WebLinks.community_invite_address
        }
        HelpLinkRow {
            id: card3
            objectName: "card3"
            x: cardsRow.placed[2].position
            width: cardsRow.placed[2].size
            height: Math.max(cardsRow.height, 96)
            icon: Qt.resolvedUrl("icons/help.lifebuoy.svg")
            title: "Support"
            subtitle: "Contact us"
            address: column.siteAddress + "/support"
        }
    }
    Cell { id: gap3; objectName: "gap3"; cellHeight: 6 }

    // Two links and the site's host, 6 apart with dots between, the group
    // centred in the row.
    Cell {
        id: footerRow
        objectName: "footerRow"
        readonly property var elements: [privacyLink, separator1, termsLink, separator2, siteLink]
        readonly property real groupWidth: elements.reduce((sum, e) => sum + e.implicitWidth, 4 * 6)
        readonly property var placed: {
            const at = []
            let x = (width - groupWidth) / 2
            for (const e of elements) {
                at.push(x)
                x += e.implicitWidth + 6
            }
            return at
        }
        cellHeight: Math.max(...elements.map(e => Math.ceil(e.implicitHeight)))

        HelpFooterLink {
            id: privacyLink
            objectName: "privacyLink"
            x: footerRow.placed[0]
            width: implicitWidth
            height: footerRow.height
            text: "Privacy Policy"
            url: column.siteAddress + "/privacy"
        }
        Separator {
            id: separator1
            objectName: "footerSeparator1"
            x: footerRow.placed[1]
            width: implicitWidth
            height: footerRow.height
        }
        HelpFooterLink {
            id: termsLink
            objectName: "termsLink"
            x: footerRow.placed[2]
            width: implicitWidth
            height: footerRow.height
            text: "Terms of Use"
            url: column.siteAddress + "/terms"
        }
        Separator {
            id: separator2
            objectName: "footerSeparator2"
            x: footerRow.placed[3]
            width: implicitWidth
            height: footerRow.height
        }
        HelpFooterLink {
            id: siteLink
            objectName: "siteLink"
            x: footerRow.placed[4]
            width: implicitWidth
            height: footerRow.height
            text: column.siteAddress.replace(/^https:\/\//, "")
            url: column.siteAddress
        }
    }
}
