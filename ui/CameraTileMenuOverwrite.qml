import QtQuick

// The editable tile's "Overwrite" entry.
ContextMenuEntry {
    text: "Overwrite"
}
