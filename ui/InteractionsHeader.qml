import QtQuick

// The INTERACTIONS section's title.
SectionHeader {
    text: "INTERACTIONS"
}
