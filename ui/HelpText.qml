import QtQuick

// The Connection page's name for the explanation under a section: the same
// wrapped, muted text as every settings page's hint, with its `color`.
SectionHint {
}
