import QtQuick

// The face photo as a 4:3 camera's thumbnail (144 × 108), for pictures of the
// camera lists: render it with --size 144x108 --prop source=<photo>.
Image {
    width: 144
    height: 108
    fillMode: Image.PreserveAspectCrop
}
