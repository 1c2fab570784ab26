import QtQuick

// The history's list view; its rows ask for a reprint through it, since a
// delegate sees only its own row.
ListView {
    signal reprintRequested(int entryId)
}
