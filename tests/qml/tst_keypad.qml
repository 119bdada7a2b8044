import QtQuick
import QtTest
import Mensurio

TestCase {
    id: testCase
    name: "Keypad"
    width: 420
    height: 400
    visible: true
    when: windowShown

    Component {
        id: numpadComponent
        CustomNumpad {}
    }
    SignalSpy {
        id: tapSpy
        signalName: "keyTapped"
    }

    function createNumpad(windowWidth) {
        const numpad = createTemporaryObject(numpadComponent, testCase, { windowWidth: windowWidth })
        tapSpy.target = numpad
        tapSpy.clear()
        return numpad
    }

    function test_keySizesFollowTheWindowWidth_data() {
        return [
            { tag: "420", width: 420, key: 80, height: 56, reset: 260 },
            { tag: "wider than 420", width: 1000, key: 80, height: 56, reset: 260 },
            { tag: "320", width: 320, key: 60, height: 42, reset: 204 },
            { tag: "20", width: 20, key: 0, height: 0, reset: 36 },
            { tag: "narrower than 20", width: 5, key: 0, height: 0, reset: 36 },
        ]
    }
    function test_keySizesFollowTheWindowWidth(data) {
        const numpad = createNumpad(data.width)
        const key = findChild(numpad, "key 7")
        const reset = findChild(numpad, "key \u21BA")
        fuzzyCompare(key.width, data.key, 1e-9)
        fuzzyCompare(key.height, data.height, 1e-9)
        fuzzyCompare(reset.width, data.key, 1e-9)
        fuzzyCompare(reset.height, data.reset, 1e-9)
    }

    function test_theGridReadsRowByRow() {
        const numpad = createNumpad(420)
        const rows = [["1", "2", "3"], ["4", "5", "6"], ["7", "8", "9"], [".", "0", "\u232B"]]
        for (let r = 0; r < rows.length; ++r) {
            for (let c = 0; c < 3; ++c) {
                const key = findChild(numpad, "key " + rows[r][c])
                verify(key, rows[r][c])
                const position = key.mapToItem(numpad, 0, 0)
                compare(Math.round(position.x), c * (80 + 12), "column of " + rows[r][c])
                compare(Math.round(position.y), r * (56 + 12), "row of " + rows[r][c])
            }
        }
        const reset = findChild(numpad, "key \u21BA")
        compare(Math.round(reset.mapToItem(numpad, 0, 0).x), 3 * (80 + 12))
    }

    function test_aTapSendsItsLabelOnce_data() {
        return [{ tag: "7", label: "7" }, { tag: "reset", label: "\u21BA" },
                { tag: "delete", label: "\u232B" }, { tag: "point", label: "." }]
    }
    function test_aTapSendsItsLabelOnce(data) {
        const numpad = createNumpad(420)
        waitForRendering(numpad)
        mouseClick(findChild(numpad, "key " + data.label))
        compare(tapSpy.count, 1)
        compare(tapSpy.signalArguments[0][0], data.label)
        compare(tapSpy.signalArguments[0][0].length, 1)
    }

    // Arrows move the keys' focus as in a grid, kept inside it; right of the last column is the
    // reset key, and left of it the first row's last key.
    function test_arrowsMoveTheFocusAsInAGrid_data() {
        return [
            { tag: "right", from: "5", key: Qt.Key_Right, to: "6" },
            { tag: "left", from: "5", key: Qt.Key_Left, to: "4" },
            { tag: "up", from: "5", key: Qt.Key_Up, to: "2" },
            { tag: "down", from: "5", key: Qt.Key_Down, to: "8" },
            { tag: "left edge", from: "4", key: Qt.Key_Left, to: "4" },
            { tag: "top edge", from: "2", key: Qt.Key_Up, to: "2" },
            { tag: "bottom edge", from: "0", key: Qt.Key_Down, to: "0" },
            { tag: "to reset", from: "⌫", key: Qt.Key_Right, to: "↺" },
            { tag: "from reset", from: "↺", key: Qt.Key_Left, to: "3" },
            { tag: "reset stays", from: "↺", key: Qt.Key_Down, to: "↺" },
        ]
    }
    function test_arrowsMoveTheFocusAsInAGrid(data) {
        const numpad = createNumpad(420)
        waitForRendering(numpad)
        findChild(numpad, "key " + data.from).forceActiveFocus(Qt.TabFocusReason)
        keyClick(data.key)
        verify(findChild(numpad, "key " + data.to).activeFocus, "the keys are not with " + data.to)
        verify(findChild(numpad, "key " + data.to).visualFocus, "no ring on " + data.to)
        compare(tapSpy.count, 0)
    }
}
