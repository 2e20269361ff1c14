import QtQuick

// One cell of the home screen's message column: its element exists while
// `active`, as tall as the element wants, 10 px below the previous present
// cell; an absent cell takes no room and no spacing.
Loader {
    // The cell above, or null for the first.
    property Loader after: null
    readonly property real next_y: item ? y + height + 10 : y

    y: after ? after.next_y : 0
    visible: item !== null
}
