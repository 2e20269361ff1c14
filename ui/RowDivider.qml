import QtQuick

// The faint line between two rows of camera tiles; the panel places it.
Rectangle {
    color: Theme.rowDivider
}
