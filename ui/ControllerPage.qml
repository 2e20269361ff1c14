import QtQuick

// Filled in by its own screen; the settings sheet gives it its place and size.
Item {
}
