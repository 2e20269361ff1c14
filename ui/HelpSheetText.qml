import QtQuick

// A text of the help sheet: plain, and named by what it shows for screen readers.
Text {
    textFormat: Text.PlainText
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
