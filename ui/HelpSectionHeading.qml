import QtQuick
import Talvor

// A section heading of the help sheet; the sheet sizes it.
HelpSheetText {
    color: Theme.textSecondary
    font.pixelSize: 12
    font.weight: Font.DemiBold
    font.letterSpacing: 0.6
}
