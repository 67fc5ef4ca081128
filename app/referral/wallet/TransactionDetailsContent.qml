import QtQuick
import Quorval.L10n
import Quorval.Ui

// The details dialog's body: the transaction's rows, then its amount.
Column {
    id: content
    objectName: "wallet-transaction-details"

    property var rows: ({})
    readonly property var messages: LocalizationScope.messages
    function text(name, fallback) { return messages ? messages[name] : fallback }

    width: parent ? parent.width : implicitWidth
    spacing: 20

    InfoSection {
        width: content.width
        title: content.text("transactionDetails", "Transaction Details")
        InfoRow { objectName: "wallet-detail-id"; label: content.text("transactionId", "Transaction ID"); value: content.rows.id || "" }
        InfoRow { objectName: "wallet-detail-reason"; label: content.text("reason", "Reason"); value: content.rows.reason || "" }
        InfoRow { objectName: "wallet-detail-status"; label: content.text("status", "Status"); value: content.rows.status || "" }
        InfoRow { objectName: "wallet-detail-created"; label: content.text("created", "Created"); value: content.rows.created || "" }
    }
    InfoSection {
        width: content.width
        title: content.text("payment", "Payment")
        InfoRow { objectName: "wallet-detail-amount"; label: content.text("amount", "Amount"); value: content.rows.amount || "" }
        InfoRow {
            objectName: "wallet-detail-description"
            label: content.text("transactionDescription", "Description")
            value: content.rows.description || ""
        }
    }
}
