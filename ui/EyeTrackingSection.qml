import QtQuick

// Filled in by its own part of the Head Tracking page, which places it.
Item {
}
