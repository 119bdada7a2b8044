import QtQuick

// The item that had the keys before a panel took them, and how it had come by them, so that it
// gets them back the same way: with its ring when the keyboard had brought them, and a value
// field that Tab only passed through stays one the keys do not edit.
QtObject {
    property Item item: null
    property int reason: Qt.OtherFocusReason

    function keep(focused) {
        item = focused
        // Controls know how they got the focus; other items do not say.
        reason = focused && focused.focusReason !== undefined ? focused.focusReason
                                                               : Qt.OtherFocusReason
    }
    // To the item, unless it has gone from the screen meanwhile.
    function giveBack() {
        if (item && item.visible && item.enabled)
            item.forceActiveFocus(reason)
        item = null
    }
}
