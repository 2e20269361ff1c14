import QtQuick
import QtTest
import Talvor

// The help sheet over a control that must stay out of reach. TestCase itself
// gets no pointer events, so the sheet lives in this scene.
Item {
    id: scene
    width: 1280
    height: 1000

    MouseArea {
        id: beneath
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        property int presses: 0
        property int wheels: 0
        onPressed: presses++
        onWheel: wheels++
    }

    Component {
        id: sheetComponent
        HelpSheet { anchors.fill: parent }
    }

    TestCase {
        id: testCase
        name: "HelpSheet"
        when: windowShown

        property var sheet: null
        readonly property string buildSite: WebLinks.site_address
        readonly property string buildInvite: WebLinks.community_invite_address

        function init() {
            failOnWarning(/.*/)
            scene.width = 1280
            scene.height = 1000
            beneath.presses = 0
            beneath.wheels = 0
            shell.record_all("shell")
        }
        function cleanup() {
            WebLinks.site_address = buildSite
            WebLinks.community_invite_address = buildInvite
            // The pointer leaves the scene, so no hover carries over.
            mouseMove(scene, -1, -1)
            shell.reset()
        }

        function show() {
            AppState.help_visible = true
            sheet = createTemporaryObject(sheetComponent, scene)
            verify(sheet !== null)
            return sheet
        }
        function part(name) { return findChild(sheet, name) }
        function inSheet(item, x, y) { return item.mapToItem(sheet, x, y) }
        function centreOf(item) { return inSheet(item, item.width / 2, item.height / 2) }
        function clickOn(item, x, y) {
            const p = inSheet(item, x === undefined ? item.width / 2 : x, y === undefined ? item.height / 2 : y)
            mouseClick(sheet, p.x, p.y)
        }
        function rect(item) { return [item.x, item.y, item.width, item.height] }
        function links() {
            return shell.calls.map(call => {
                compare(call.callback, "open_link")
                return call.args[0]
            })
        }
        function near(color, expected, tolerance) {
            const channels = [[color.r, expected.r], [color.g, expected.g], [color.b, expected.b],
                              [color.a, expected.a]]
            for (const [a, e] of channels)
                verify(Math.abs(a - e) * 255 <= tolerance + 1e-6, color + " is not " + expected)
        }

        function test_frame_data() {
            return [
                { tag: "1280 x 720, content 900", width: 1280, height: 720, content: 900,
                  panel: [320, 30, 640, 660], body: 587, scroll: 313 },
                { tag: "600 x 1000, content 700", width: 600, height: 1000, content: 700,
                  panel: [40, 113.5, 520, 773], body: 700, scroll: 0 },
            ]
        }
        function test_frame(data) {
            scene.width = data.width
            scene.height = data.height
            show()
            const column = part("contentColumn")
            column.preferred_height = data.content
            compare(rect(sheet), [0, 0, data.width, data.height])
            compare(rect(part("backdrop")), [0, 0, data.width, data.height])
            compare(rect(part("backdropTouch")), [0, 0, data.width, data.height])
            const panel = part("panel")
            compare(rect(panel), data.panel)
            compare(rect(part("panelShadow")), data.panel)
            const size = [0, 0, data.panel[2], data.panel[3]]
            compare(rect(part("panelClip")), size)
            compare(rect(part("panelTouch")), size)
            compare(rect(part("header")), [0, 0, data.panel[2], 72])
            compare(rect(part("divider")), [0, 72, data.panel[2], 1])
            const body = part("body")
            compare(rect(body), [0, 73, data.panel[2], data.body])
            compare(body.contentHeight, data.content)
            compare(Math.max(0, body.contentHeight - body.height), data.scroll)
            compare(column.width, data.panel[2])
            compare(column.height, data.content)
            // The header row: the title 24 from the left, "Done" 24 from the right.
            compare(part("titleColumn").x, 24)
            compare(part("titleColumn").y, 20)
            compare(part("titleColumn").height, 40)
            compare(rect(part("doneHolder")), [data.panel[2] - 24 - 72, 20, 72, 40])
            compare(rect(part("doneButton")), [0, 5, 72, 30])
            compare(rect(part("doneTouch")), [0, 0, 72, 30])
            const label = part("doneLabel")
            compare(label.x, (72 - label.width) / 2)
            compare(label.y, (30 - label.height) / 2)
            compare(panel.radius, 24)
            compare(String(panel.color), "#1c1c1e")
            compare(panel.border.width, 1)
            compare(String(panel.border.color), "#1fffffff")
            compare(String(part("backdrop").color), "#99000000")
            compare(String(part("divider").color), "#14ffffff")
            compare(String(part("doneButton").color), "#ee6600")
        }

        // With its own content the panel asks for the column's height, and a
        // resize moves and sizes it at once.
        function test_frame_follows_the_content_and_the_sheet() {
            show()
            const column = part("contentColumn")
            const panel = part("panel")
            const content = column.preferred_height
            verify(content > 500, content)
            compare(panel.height, content + 73)
            compare(part("body").height, content)
            scene.width = 900
            scene.height = 400
            compare(rect(panel), [130, 30, 640, 340])
            compare(part("body").contentHeight - part("body").height, content - 267)
            // Narrower: the steps wrap more and the column grows.
            scene.height = 2000
            scene.width = 400
            compare(panel.width, 320)
            verify(column.preferred_height > content, column.preferred_height + " <= " + content)
            compare(panel.height, column.preferred_height + 73)
        }

        // The eleven cells 10 apart from 18 down, 24 from the bottom; the gaps
        // are 8, 8 and 6.
        function test_column() {
            show()
            const column = part("contentColumn")
            const names = ["quickStartHeading", "stepsPanel", "gap1", "controlsHeading", "controlsPanel",
                           "tipRow", "gap2", "getHelpHeading", "cardsRow", "gap3", "footerRow"]
            let y = 18
            for (const name of names) {
                const cell = part(name)
                compare(cell.x, 24, name)
                compare(cell.width, 592, name)
                compare(cell.y, y, name)
                y += cell.height + 10
            }
            compare(column.preferred_height, y - 10 + 24)
            compare([part("gap1").height, part("gap2").height, part("gap3").height], [8, 8, 6])
            compare(part("quickStartHeading").text, "QUICK START")
            compare(part("controlsHeading").text, "CONTROLS")
            compare(part("getHelpHeading").text, "GET HELP")
            fuzzyCompare(part("quickStartHeading").font.letterSpacing, 0.6, 0.01)
            compare(part("quickStartHeading").font.weight, Font.DemiBold)
            compare(String(part("quickStartHeading").color), "#99ebebf5")
        }

        function test_sections() {
            show()
            const steps = part("stepsPanel")
            compare(String(steps.color), "#242426")
            compare(steps.radius, 14)
            const stepTexts = ["In X-Plane, center your default cockpit view.",
                               "Press Start. During the countdown, look straight out the windshield or at your preferred point of view.",
                               "Move your head to control the cockpit view."]
            let y = 16
            for (let i = 1; i <= 3; ++i) {
                const row = part("stepRow" + i)
                compare(row.number, String(i))
                compare(row.text, stepTexts[i - 1])
                compare([row.x, row.y, row.width], [16, y, 560])
                y += row.height + 12
                const badge = findChild(row, "badge")
                compare(rect(badge), [0, 0, 26, 26])
                compare(badge.radius, 13)
                compare(String(badge.color), "#2eee6600")
                const number = findChild(row, "number")
                compare(number.text, String(i))
                compare(number.x, (26 - number.width) / 2)
                compare(String(number.color), "#ee6600")
                compare(findChild(row, "stepText").x, 40)
            }
            compare(steps.height, y - 12 + 16)
            // One line sits centred beside the badge.
            compare(part("stepRow1").height, 26)
            compare(findChild(part("stepRow1"), "stepText").verticalAlignment, Text.AlignVCenter)

            const controls = part("controlsPanel")
            const titles = ["Start", "Recenter", "Pause \u2192 Rebase", "Glance", "Camera", "Settings"]
            const descriptions = ["Scroll or drag on it to dial how much the tracker intervenes.",
                                  "Use it when the view feels misaligned.", "Change your point of view.",
                                  "Turn Glance Mode on or off.", "Open the Camera Controls.",
                                  "Tracker settings and presets."]
            // Rows and dividers alternate, 10 apart, all 560 wide at x 16:
            // five dividers, none above the first row or below the last.
            const stacked = []
            for (let i = 0; i < controls.children.length; ++i)
                stacked.push(controls.children[i])
            stacked.sort((a, b) => a.y - b.y)
            compare(stacked.length, 11)
            y = 16
            for (let i = 0; i < 11; ++i) {
                const item = stacked[i]
                compare([item.x, item.y, item.width], [16, y, 560])
                if (i % 2 === 1) {
                    compare(item.objectName, "controlDivider" + (i + 1) / 2)
                    compare(item.height, 1)
                    compare(String(item.color), "#38383a")
                } else {
                    compare(item.objectName, "controlRow" + (i / 2 + 1))
                    compare(item.title, titles[i / 2])
                    compare(item.description, descriptions[i / 2])
                    compare(findChild(item, "title").width, 120)
                    compare(findChild(item, "description").x, 136)
                    compare(findChild(item, "description").width, 424)
                }
                y += item.height + 10
            }
            compare(controls.height, y - 10 + 16)

            const tip = part("tipLabel")
            compare(tip.text, "Tip")
            compare(tip.x, 4)
            compare(String(tip.color), "#ee6600")
            const tipText = part("tipText")
            compare(tipText.text, "Good, even lighting on your face makes tracking steadier.")
            compare(tipText.x, 4 + tip.width + 8)
            compare(tipText.x + tipText.width, 592)

            const cards = [["Help Centre", "Tutorials and guides"], ["Discord", "Ask the community"],
                           ["Support", "Contact us"]]
            for (let i = 1; i <= 3; ++i) {
                const card = part("card" + i)
                compare([findChild(card, "title").text, findChild(card, "subtitle").text], cards[i - 1])
                compare(card.height, part("cardsRow").height)
                verify(card.height >= 96)
                compare(rect(findChild(card, "iconRow")), [14, 14, card.width - 28, 22])
                compare(rect(findChild(card, "mainIcon")), [0, 0, 22, 22])
                compare(rect(findChild(card, "arrow")), [card.width - 28 - 14, 0, 14, 14])
                compare(findChild(card, "title").y, 14 + 22 + 6 + 2 + 6)
                compare(findChild(card, "background").radius, 14)
                compare(rect(findChild(card, "touch")), [0, 0, card.width, card.height])
            }
            compare(part("card1").icon, Qt.resolvedUrl("qrc:/Talvor/icons/help.book.svg"))
            compare(part("card2").icon, Qt.resolvedUrl("qrc:/Talvor/icons/help.chat.svg"))
            compare(part("card3").icon, Qt.resolvedUrl("qrc:/Talvor/icons/help.lifebuoy.svg"))

            compare(["privacyLink", "footerSeparator1", "termsLink", "footerSeparator2", "siteLink"]
                        .map(name => part(name).text),
                    ["Privacy Policy", "\u00B7", "Terms of Use", "\u00B7", WebLinks.site_address.substring(8)])
            compare(String(part("footerSeparator1").color), "#4debebf5")
        }

        function test_widths_data() {
            return [
                { tag: "P 640", width: 1280, panel: 640, card: (640 - 68) / 3, overflows: false },
                { tag: "P 428", width: 508, panel: 428, card: 120, overflows: false },
                { tag: "P 420", width: 500, panel: 420, card: 120, overflows: true },
                { tag: "P 320", width: 400, panel: 320, card: 120, overflows: true },
            ]
        }
        function test_widths(data) {
            scene.width = data.width
            scene.height = 2000
            show()
            const body = part("body")
            const column = part("contentColumn")
            compare(body.width, data.panel)
            // Narrower than the cards need, the column keeps the panel's
            // width, centred in a viewport as wide as the cards need.
            compare(body.contentWidth, Math.max(data.panel, 428))
            compare(column.width, data.panel)
            compare(column.x, (body.contentWidth - data.panel) / 2)
            const row = part("cardsRow")
            compare(row.width, data.panel - 48)
            for (let i = 1; i <= 3; ++i) {
                const card = part("card" + i)
                fuzzyCompare(card.width, data.card, 1e-9)
                fuzzyCompare(card.x, (i - 1) * (data.card + 10), 1e-9)
            }
            compare(part("card3").x + part("card3").width > row.width, data.overflows)
            // The footer's group is centred: equal space on both sides.
            const footer = part("footerRow")
            compare(footer.width, data.panel - 48)
            const first = part("privacyLink")
            const last = part("siteLink")
            fuzzyCompare(first.x, footer.width - last.x - last.width, 1e-9)
            // Every element at its own width, 6 apart, all one height.
            let x = first.x
            for (const name of ["privacyLink", "footerSeparator1", "termsLink", "footerSeparator2", "siteLink"]) {
                const element = part(name)
                fuzzyCompare(element.x, x, 1e-9)
                compare(element.width, element.implicitWidth)
                compare(element.y, 0)
                compare(element.height, footer.height)
                x += element.width + 6
            }
        }

        // A long title runs on; a long step grows its row and the column.
        function test_long_texts() {
            show()
            const control = part("controlRow1")
            const height = control.height
            control.title = "A very long name for a control of the tracker"
            verify(findChild(control, "title").implicitWidth > 120)
            compare(findChild(control, "title").width, 120)
            compare(findChild(control, "description").x, 136)
            compare(control.height, height)

            const step = part("stepRow1")
            const content = part("contentColumn").preferred_height
            step.text = "Move your head. ".repeat(20)
            verify(step.height > 40, step.height)
            compare(rect(findChild(step, "badge")), [0, 0, 26, 26])
            compare(findChild(step, "stepText").height, step.height)
            compare(part("contentColumn").preferred_height, content + step.height - 26)
            step.text = ""
            compare(step.height, 26)
        }

        // When one card's subtitle wraps, all three take its height and the
        // others' subtitles move down by half their extra height.
        function test_card_heights() {
            show()
            const card1 = part("card1")
            const card2 = part("card2")
            const height = card1.height
            const subtitleY = findChild(card1, "subtitle").y
            card2.subtitle = "Ask the community, ".repeat(8)
            verify(card2.preferredHeight > height)
            compare(part("cardsRow").height, card2.preferredHeight)
            compare(card1.height, card2.height)
            compare(findChild(card1, "iconRow").y, 14)
            compare(findChild(card1, "title").y, 14 + 22 + 6 + 2 + 6)
            compare(findChild(card1, "subtitle").y, subtitleY + (card1.height - card1.preferredHeight) / 2)
        }

        function test_links_data() {
            return [
                { tag: "Help Centre", item: "card1", path: "/track/track-tutorials/" },
                { tag: "Discord", item: "card2", invite: true },
                { tag: "Support", item: "card3", path: "/support" },
                { tag: "Privacy Policy", item: "privacyLink", path: "/privacy" },
                { tag: "Terms of Use", item: "termsLink", path: "/terms" },
                { tag: "site", item: "siteLink", path: "" },
            ]
        }
        function test_links(data) {
            show()
            const expected = data.invite ? WebLinks.community_invite_address : WebLinks.site_address + data.path
            const item = part(data.item)
            clickOn(item)
            compare(links(), [expected])
            // Over the card's icon and its corner too.
            if (data.item.startsWith("card")) {
                clickOn(findChild(item, "mainIcon"), 11, 11)
                clickOn(item, 2, item.height - 2)
                compare(links(), [expected, expected, expected])
            }
            compare(AppState.help_visible, true)
            compare(beneath.presses, 0)
        }

        // The dots and the 6 px between the footer's elements do nothing.
        function test_footer_gaps() {
            show()
            for (const name of ["footerSeparator1", "footerSeparator2"])
                clickOn(part(name))
            for (const name of ["privacyLink", "footerSeparator1", "termsLink", "footerSeparator2"]) {
                const element = part(name)
                clickOn(element, element.width + 3, element.height / 2)
            }
            compare(shell.calls.length, 0)
            compare(AppState.help_visible, true)
            compare(beneath.presses, 0)
        }

        function test_closing_data() {
            return [
                { tag: "Done", where: () => ["doneButton", undefined, undefined], closes: true },
                { tag: "backdrop left", where: () => [null, 10, 500], closes: true },
                { tag: "backdrop below", where: () => [null, 640, 995], closes: true },
                { tag: "header's middle", where: () => ["header", 320, 36], closes: false },
                { tag: "divider", where: () => ["divider", 320, 0], closes: false },
                { tag: "steps panel", where: () => ["stepsPanel", 300, 4], closes: false },
                { tag: "between the cards", where: () => ["cardsRow", (592 - 20) / 3 + 5, 40], closes: false },
            ]
        }
        function test_closing(data) {
            show()
            const [name, x, y] = data.where()
            if (name === null)
                mouseClick(sheet, x, y)
            else
                clickOn(part(name), x, y)
            compare(AppState.help_visible, !data.closes)
            compare(shell.calls.length, 0)
            compare(beneath.presses, 0)
        }

        // Nothing behind the sheet gets a button, a double click or the wheel.
        function test_nothing_reaches_the_window_behind() {
            scene.height = 500
            show()
            const body = part("body")
            for (const [x, y] of [[10, 10], [1270, 490], [640, 60]]) {
                for (const button of [Qt.RightButton, Qt.MiddleButton])
                    mouseClick(sheet, x, y, button)
                mouseWheel(sheet, x, y, 0, -120)
                mouseWheel(sheet, x, y, 120, 0)
            }
            compare(AppState.help_visible, true)
            compare(beneath.presses, 0)
            compare(beneath.wheels, 0)
            // The wheel over the header neither scrolls the body nor passes.
            compare(body.contentY, 0)
        }

        function test_scrolling() {
            scene.height = 500
            show()
            const body = part("body")
            verify(body.contentHeight > body.height)
            const centre = centreOf(body)
            mouseWheel(sheet, centre.x, centre.y, 0, -120)
            tryVerify(() => body.contentY > 0 && !body.moving, 5000)
            const wheeled = body.contentY
            mouseDrag(sheet, centre.x, centre.y + 100, 0, -150)
            tryVerify(() => body.contentY > wheeled && !body.moving, 5000)
            // The header stays; the body never passes its ends.
            compare(part("header").y, 0)
            for (let i = 0; i < 20; ++i)
                mouseWheel(sheet, centre.x, centre.y, 0, -360)
            const end = body.contentHeight - body.height
            tryVerify(() => Math.abs(body.contentY - end) < 1e-6 && !body.moving, 5000)
            compare(beneath.wheels, 0)
        }

        function test_hover() {
            show()
            const done = part("doneButton")
            let p = centreOf(done)
            mouseMove(sheet, p.x, p.y)
            near(done.color, Qt.color("#CF5900"), 1)
            mouseMove(sheet, 10, 10)
            compare(String(done.color), "#ee6600")

            const link = part("termsLink")
            compare(String(link.color), "#99ebebf5")
            p = centreOf(link)
            mouseMove(sheet, p.x, p.y)
            compare(String(link.color), "#ee6600")
            compare(String(part("privacyLink").color), "#99ebebf5")
            mouseMove(sheet, 10, 10)
            compare(String(link.color), "#99ebebf5")

            const card = part("card2")
            const arrow = findChild(card, "arrow")
            const icon = findChild(card, "mainIcon")
            const background = findChild(card, "background")
            compare(String(arrow.color), "#4debebf5")
            compare(String(background.color), "#2c2c2e")
            p = centreOf(card)
            mouseMove(sheet, p.x, p.y)
            // At once for the arrow; the background gets there by itself.
            compare(String(arrow.color), "#ee6600")
            compare(String(findChild(arrow, "tint").color), "#ee6600")
            compare(findChild(arrow, "tint").opacity, 1)
            compare(String(icon.color), "#ee6600")
            tryCompare(background, "color", Qt.color("#3A3A3C"), 5000)
            for (const other of ["card1", "card3"]) {
                compare(String(findChild(part(other), "arrow").color), "#4debebf5")
                compare(String(findChild(part(other), "background").color), "#2c2c2e")
            }
            mouseMove(sheet, 10, 10)
            compare(String(arrow.color), "#4debebf5")
            compare(findChild(arrow, "tint").opacity, 0x4D / 255)
            tryCompare(background, "color", Qt.color("#2C2C2E"), 5000)
        }

        // The host and every site address follow the setting together.
        function test_site_setting() {
            show()
            WebLinks.site_address = "https://example.test"
            WebLinks.community_invite_address = "https://chat.example.test/invite/abc"
            compare(part("siteLink").text, "example.test")
            compare(part("siteLink").url, "https://example.test")
            compare(part("privacyLink").url, "https://example.test/privacy")
            compare(part("termsLink").url, "https://example.test/terms")
            compare(part("card1").address, "https://example.test/track/track-tutorials/")
            compare(part("card2").address, "https://chat.example.test/invite/abc")
            compare(part("card3").address, "https://example.test/support")
            for (const name of ["card1", "card2", "card3", "privacyLink", "termsLink", "siteLink"])
                clickOn(part(name))
            compare(links(), ["https://example.test/track/track-tutorials/", "https://chat.example.test/invite/abc",
                              "https://example.test/support", "https://example.test/privacy",
                              "https://example.test/terms", "https://example.test"])
        }

        // Every text is read out with its own text; the six card icons are
        // images.
        function test_accessibility() {
            show()
            const texts = []
            const images = []
            const walk = item => {
                const isText = item.lineCount !== undefined && item.textFormat !== undefined
                if (isText) {
                    compare(item.Accessible.role, Accessible.StaticText, item.text)
                    compare(item.Accessible.name, item.text)
                    texts.push(item.text)
                } else if (item.Accessible.role !== 0) {
                    compare(item.Accessible.role, Accessible.Graphic, item.objectName)
                    images.push(item.objectName)
                }
                for (let i = 0; i < item.children.length; ++i)
                    walk(item.children[i])
            }
            walk(sheet)
            compare(images, ["mainIcon", "arrow", "mainIcon", "arrow", "mainIcon", "arrow"])
            compare(texts.slice().sort(), [
                "Help", "Talvor", "Done", "QUICK START", "1", "In X-Plane, center your default cockpit view.",
                "2", "Press Start. During the countdown, look straight out the windshield or at your preferred point of view.",
                "3", "Move your head to control the cockpit view.", "CONTROLS",
                "Start", "Scroll or drag on it to dial how much the tracker intervenes.",
                "Recenter", "Use it when the view feels misaligned.", "Pause \u2192 Rebase", "Change your point of view.",
                "Glance", "Turn Glance Mode on or off.", "Camera", "Open the Camera Controls.",
                "Settings", "Tracker settings and presets.", "Tip",
                "Good, even lighting on your face makes tracking steadier.", "GET HELP",
                "Help Centre", "Tutorials and guides", "Discord", "Ask the community", "Support", "Contact us",
                "Privacy Policy", "\u00B7", "Terms of Use", "\u00B7", WebLinks.site_address.substring(8)].sort())
        }
    }
    // The window's host builds a fresh sheet on each showing.
    TestCase {
        id: hostCase
        name: "HelpSheetHost"
        when: windowShown

        property var window: null

        function init() {
            failOnWarning(/.*/)
            const component = Qt.createComponent("qrc:/Talvor/AppWindow.qml")
            compare(component.status, Component.Ready, component.errorString())
            window = createTemporaryObject(component, hostCase, { width: 900, height: 500 })
            verify(window !== null)
        }
        function cleanup() { shell.reset() }

        function loader() { return findChild(window.contentItem, "helpSheetLoader") }
        function body() { return findChild(loader().item, "body") }

        function test_reopens_at_the_top() {
            compare(loader().item, null)
            AppState.help_visible = true
            verify(loader().item !== null)
            compare(loader().item.width, 900)
            verify(body().contentHeight > body().height)
            body().contentY = 120
            // Set again while shown: the same sheet, where it was.
            const first = loader().item
            AppState.help_visible = true
            compare(loader().item, first)
            compare(body().contentY, 120)
            AppState.help_visible = false
            compare(loader().item, null)
            AppState.help_visible = true
            verify(loader().item !== first)
            compare(body().contentY, 0)
        }
    }
}
