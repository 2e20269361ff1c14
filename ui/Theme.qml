pragma Singleton
import QtQuick

// The palette, in QML's #AARRGGBB form.
QtObject {
    readonly property color windowBackground: "#FF1C1C1E"
}
