import QtQuick

// Shown in place of the app when its local data cannot be opened.
FailureView {
    required property string location

    key: "storage-failure"
    title: "Quorval could not open its local data."
    detail: "It keeps its data in " + location
    advice: "Check that the folder exists, belongs to you and is not full, then start Quorval again."
}
