import QtQuick

// Filled in by its own screen; the cameras sheet gives it its width and takes
// the height it asks for.
Item {
}
