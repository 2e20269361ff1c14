import QtQuick
import QtTest

TestCase {
    name: "AppWindow"

    function test_window_loads() {
        const component = Qt.createComponent("qrc:/Talvor/AppWindow.qml")
        compare(component.status, Component.Ready, component.errorString())
        const window = createTemporaryObject(component, null)
        verify(window !== null)
        compare(window.title, "Talvor")
        verify(window.width > 0 && window.height > 0)
    }
}
