import QtQuick

// The FIELD OF VIEW section's title.
SectionHeader {
    text: "FIELD OF VIEW"
}
