import QtQuick

// The history's list view; its rows ask for a reprint or a preview through it, since a
// delegate sees only its own row.
ListView {
    signal reprintRequested(int entryId)
    signal previewRequested(int entryId)
}
