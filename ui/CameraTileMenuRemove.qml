import QtQuick

// The editable tile's "Remove" entry, the menu's one destructive colour.
ContextMenuEntry {
    text: "Remove"
    text_color: Theme.destructive
}
