import QtQuick

// Filled in by its own screen; the window gives it its place and size.
Item {
}
